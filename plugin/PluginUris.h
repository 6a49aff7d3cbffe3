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
inline constexpr const char* kLineUri = PERCUSSOMATIC_LV2_URI "#line";
inline constexpr const char* kStepUri = PERCUSSOMATIC_LV2_URI "#step";
inline constexpr const char* kInstrumentUri = PERCUSSOMATIC_LV2_URI "#instrument";
inline constexpr const char* kOnUri = PERCUSSOMATIC_LV2_URI "#on";

// Port indexes.
inline constexpr uint32_t kEventsInPort = 0;
inline constexpr uint32_t kLeftOutPort = 1;
inline constexpr uint32_t kRightOutPort = 2;
inline constexpr uint32_t kFirstControlPort = 3;  // then the controls in Control order
inline constexpr uint32_t kPortCount = kFirstControlPort + kControlCount;

}  // namespace quillmark::plugin
