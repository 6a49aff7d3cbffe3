#pragma once
// The state of the panel's controls: switch bits, fader positions, knobs, the machine's own
// tempo and the glide targets set from MIDI. Per-element arrays are indexed by LayoutTable
// row. One per machine; GUI thread only.

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "panel/LayoutTable.h"

namespace quillmark {

struct KnobState {
    double value = 0.0;           // 0..1, drawn turned by value x 300 degrees
    double dragStartValue = 0.0;  // value when the current drag began
    int32_t dragStartY = 0;       // client y when the current drag began
    bool dragging = false;
};

inline constexpr int32_t kFaderTravel = 650;  // design pixels from bottom to top of a fader
inline constexpr double kNoControlTarget = -1.0;
inline constexpr double kStartTempoKnob = 0.4;
inline constexpr double kStartVolumeKnob = 1.0;
inline constexpr double kStartTempoBpm = 120.0;

// Only the power switch on; no glide targets.
std::bitset<kLayoutRowCount> StartToggleBits();
std::array<double, kLayoutRowCount> NoControlTargets();

// Made in the start state: only the power switch on, every fader at 0, no glide targets,
// knobs at their start positions and not dragged, 120 BPM.
struct PanelState {
    // On state of the elements that toggle (instrument switches, power switch, plain toggles).
    std::bitset<kLayoutRowCount> toggleBits = StartToggleBits();
    // How far each fader's handle sits right of its table position, 0..kFaderTravel.
    std::array<int32_t, kLayoutRowCount> sliderOffsets{};
    // Position 0..1 a knob or fader glides toward, kNoControlTarget for none.
    std::array<double, kLayoutRowCount> controlTargets = NoControlTargets();
    KnobState tempoKnob{kStartTempoKnob, kStartTempoKnob, 0, false};    // rotary_002
    KnobState volumeKnob{kStartVolumeKnob, kStartVolumeKnob, 0, false};  // rotary_001
    // The machine's own tempo, 40..240 beats per minute.
    double tempoBpm = kStartTempoBpm;
};

// Rows of a line's fader and its two instrument switches (first match of the names in the
// instrument line table), -1 where the table has no such element. Line must be 0..5.
struct LineControlRows {
    int slider = -1;
    int switchA = -1;
    int switchB = -1;
};
const LineControlRows& LineControls(int line);

// The bit of the first row of that name (case ignored); false when no row has it.
bool IsSwitchOn(const PanelState& panel, std::string_view name);
// The line's fader position 0..1; 0 for a line beyond 5 or a fader that does not exist.
float LineVolume(const PanelState& panel, int line);

// A fader row's position 0..1; 0 for a row outside the table.
float FaderVolume(const PanelState& panel, int row);

// Tempo knob position -> beats per minute, and master volume knob position -> mixer gain.
double TempoForKnob(double value);
float MasterGainForKnob(double value);

}  // namespace quillmark
