/*
 * Supplies the panel's start values and translates its controls: element names into table rows,
 * fader offsets into volumes, knob positions into tempo and gain. The rows index the arrays in
 * PanelState, and a name without a row reads as switched off or as volume 0.
 */
#include "sequencer/PanelState.h"

#include "audio/Instruments.h"
#include "panel/LayoutRoles.h"

namespace quillmark {

std::bitset<kLayoutRowCount> StartToggleBits() {
    std::bitset<kLayoutRowCount> bits;
    const int power = FindVisibleElementRow("pw_001");
    if (power >= 0) bits.set(static_cast<std::size_t>(power));
    return bits;
}

std::array<double, kLayoutRowCount> NoControlTargets() {
    // Zero is a valid position, so a zero-filled array would send every control to its lower end.
    std::array<double, kLayoutRowCount> targets{};
    targets.fill(kNoControlTarget);
    return targets;
}

bool IsSwitchOn(const PanelState& panel, std::string_view name) {
    const int row = FindElementRow(name);
    return row >= 0 && panel.toggleBits.test(static_cast<std::size_t>(row));
}

// The line is used as an index unchecked; callers must keep it in range, as LineVolume does.
const LineControlRows& LineControls(int line) {
    // The layout is constant, so the names are looked up once.
    static const std::array<LineControlRows, kInstrumentLineCount> rows = [] {
        std::array<LineControlRows, kInstrumentLineCount> found{};
        for (int i = 0; i < kInstrumentLineCount; ++i) {
            const InstrumentLine& names = InstrumentLineTable[static_cast<std::size_t>(i)];
            found[static_cast<std::size_t>(i)] = {FindElementRow(names.sliderName), FindElementRow(names.switchA),
                                                  FindElementRow(names.switchB)};
        }
        return found;
    }();
    return rows[static_cast<std::size_t>(line)];
}

float FaderVolume(const PanelState& panel, int row) {
    if (row < 0 || row >= kLayoutRowCount) return 0.0f;
    // An offset of 325 out of 650 is volume 0.5.
    return static_cast<float>(panel.sliderOffsets[static_cast<std::size_t>(row)]) / static_cast<float>(kFaderTravel);
}

float LineVolume(const PanelState& panel, int line) {
    if (line < 0 || line >= kInstrumentLineCount) return 0.0f;
    return FaderVolume(panel, LineControls(line).slider);
}

// The start position 0.4 gives 120 beats per minute; the ends give 40 and 240.
double TempoForKnob(double value) { return 40.0 + 200.0 * value; }

// Squaring makes the lower half of the knob finer: position 0.5 gives gain 0.25.
float MasterGainForKnob(double value) { return static_cast<float>(value * value); }

}  // namespace quillmark
