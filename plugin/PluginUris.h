#pragma once
// The names the plugin, its host and its UI share: the plugin's URI, its ports in order,
// its state key and the messages of the UI's edits. The Turtle files say the same.

#include "plugin/PluginMachine.h"

namespace quillmark::plugin {

#define PERCUSSOMATIC_LV2_URI "https://percussomatic.example.org/lv2"

inline constexpr const char* kPluginUri = PERCUSSOMATIC_LV2_URI;
// The whole machine as text (plugin/MachineState.h), with the session.
inline constexpr const char* kMachineStateUri = PERCUSSOMATIC_LV2_URI "#machine";
// A step key set (punched or not): pm:line 0 … 5, pm:step 0 … 15, pm:on.
inline constexpr const char* kStepKeyUri = PERCUSSOMATIC_LV2_URI "#StepKey";
// An instrument switch set: pm:instrument 0 … 11 (instrument number), pm:on.
inline constexpr const char* kInstrumentSwitchUri = PERCUSSOMATIC_LV2_URI "#InstrumentSwitch";
// What the panel shows, from the DSP to its UI whenever it changed (and when asked with
// #PanelWanted): pm:lines (six Ints, one bit a step), pm:switches (Int, one bit an
// instrument number), pm:step (Int), pm:running (Bool), pm:hostTempo (Float, 0 while the
// host does not lead).
// pm:length (Int), pm:roomSize, pm:damping, pm:width, pm:preDelay (Floats) too: what the
// panel shows and a card saved from it keeps.
inline constexpr const char* kPanelUri = PERCUSSOMATIC_LV2_URI "#Panel";
// Both ways: a slot's card (pm:slot Int 0 … 9, pm:text String: its card file's text). The DSP
// keeps it for the session; it tells every present card when the UI asks for the panel.
inline constexpr const char* kCardUri = PERCUSSOMATIC_LV2_URI "#Card";
// From the UI: the panel's settings that have no port (pm:length and the four reverb Floats
// of #Panel), as a card's insertion or the length switches set them.
inline constexpr const char* kSettingsUri = PERCUSSOMATIC_LV2_URI "#Settings";
inline constexpr const char* kSlotUri = PERCUSSOMATIC_LV2_URI "#slot";
inline constexpr const char* kTextUri = PERCUSSOMATIC_LV2_URI "#text";
inline constexpr const char* kLengthUri = PERCUSSOMATIC_LV2_URI "#length";
inline constexpr const char* kRoomSizeUri = PERCUSSOMATIC_LV2_URI "#roomSize";
inline constexpr const char* kDampingUri = PERCUSSOMATIC_LV2_URI "#damping";
inline constexpr const char* kWidthUri = PERCUSSOMATIC_LV2_URI "#width";
inline constexpr const char* kPreDelayUri = PERCUSSOMATIC_LV2_URI "#preDelay";
// In #Panel and #Settings: the pattern switch (Bool): every punched key lit, nothing sounding.
inline constexpr const char* kPatternViewUri = PERCUSSOMATIC_LV2_URI "#patternView";
inline constexpr const char* kPanelWantedUri = PERCUSSOMATIC_LV2_URI "#PanelWanted";
inline constexpr const char* kLinesUri = PERCUSSOMATIC_LV2_URI "#lines";
inline constexpr const char* kSwitchesUri = PERCUSSOMATIC_LV2_URI "#switches";
inline constexpr const char* kRunningUri = PERCUSSOMATIC_LV2_URI "#running";
inline constexpr const char* kHostTempoUri = PERCUSSOMATIC_LV2_URI "#hostTempo";
inline constexpr const char* kLineUri = PERCUSSOMATIC_LV2_URI "#line";
inline constexpr const char* kStepUri = PERCUSSOMATIC_LV2_URI "#step";
inline constexpr const char* kInstrumentUri = PERCUSSOMATIC_LV2_URI "#instrument";
inline constexpr const char* kOnUri = PERCUSSOMATIC_LV2_URI "#on";

// Port indexes.
inline constexpr uint32_t kEventsInPort = 0;
inline constexpr uint32_t kLeftOutPort = 1;
inline constexpr uint32_t kRightOutPort = 2;
inline constexpr uint32_t kFirstControlPort = 3;  // then the controls in Control order
inline constexpr uint32_t kNotifyPort = kFirstControlPort + kControlCount;
// The instruments' own outputs, by instrument number, after the ports of the first version,
// whose indexes stay.
inline constexpr uint32_t kFirstInstrumentOutPort = kNotifyPort + 1;
inline constexpr uint32_t kPortCount = kFirstInstrumentOutPort + kInstrumentCount;

}  // namespace quillmark::plugin
