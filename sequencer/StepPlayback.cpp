/*
 * Moves the sequence on by one step, sounds what is punched there and brings the picture up to
 * date. AdvanceStep leads: it records the lateness, moves currentStep, has TriggerStep combine the
 * pattern with the faders and switches, and then marks the lamp and the key columns before one
 * paint. The redraw functions share a table of step keys and touch only punched ones, so a caller
 * that empties cells must redraw before it does so.
 */
#include "sequencer/StepPlayback.h"

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepLateness.h"

namespace quillmark {

Pattern livePattern{};
uint64_t currentStep = 0;
uint64_t sequenceLength = kPatternSteps;
bool running = false;
bool patternView = false;
bool midiClockSync = false;
bool beatLampLit = false;
bool beatLampKnown = false;

namespace {

struct StepKeyRow {
    int row;
    int line;
    int step;
};

// Has room for the whole layout, so nothing is allocated; only the first count entries are filled.
struct StepKeyRows {
    std::array<StepKeyRow, kLayoutRowCount> keys{};
    int count = 0;
};

// The step keys with a valid number, in row order; the layout is constant, so once.
const StepKeyRows& StepKeys() {
    static const StepKeyRows rows = [] {
        StepKeyRows found;
        for (int row = 0; row < kLayoutRowCount; ++row) {
            if (!IsStepKey(row)) continue;
            const StepKeyPlace place = StepKeyPosition(LayoutTable[static_cast<std::size_t>(row)].name);
            if (place.valid) found.keys[static_cast<std::size_t>(found.count++)] = {row, place.line, place.step};
        }
        return found;
    }();
    return rows;
}

// Invalidates the punched keys for which select(line, step) holds: the one rule of the
// three redraws.
template <typename Select>
void RedrawPunched(platform::WindowHandle window, Select select) {
    const StepKeyRows& rows = StepKeys();
    for (int i = 0; i < rows.count; ++i) {
        const StepKeyRow& key = rows.keys[static_cast<std::size_t>(i)];
        if (!livePattern[static_cast<std::size_t>(key.line)][static_cast<std::size_t>(key.step)]) continue;
        if (select(key.line, key.step)) InvalidateElement(window, key.row, 0, false);
    }
}

// LineControls gives -1 for a switch that is not in the layout. It counts as off here, as
// bitset::test would throw on such an index.
bool SwitchBit(int row) { return row >= 0 && toggleBits.test(static_cast<std::size_t>(row)); }

}  // namespace

void ResetSequencerState() {
    livePattern = {};
    currentStep = 0;
    sequenceLength = kPatternSteps;
    running = false;
    patternView = false;
    midiClockSync = false;
    beatLampLit = false;
    beatLampKnown = false;
}

namespace {

void SoundInstrument(int32_t sample, float volume, const std::optional<StepDueTime>& due) {
    // With a due time the engine is told when the voice belongs; without one it is simply
    // triggered.
    if (due) {
        audioEngine.TriggerVoiceAt(sample, volume, *due);
    } else {
        audioEngine.TriggerVoice(sample, volume);
    }
}

}  // namespace

void TriggerStep(uint64_t step, std::optional<StepDueTime> due) {
    // Pattern view sounds nothing from here, and a step beyond the pattern must not index a line.
    if (patternView || step >= kPatternSteps) return;
    for (int line = 0; line < kPatternLines; ++line) {
        if (!livePattern[static_cast<std::size_t>(line)][step]) continue;
        const LineControlRows& controls = LineControls(line);
        const float volume = FaderVolume(controls.slider);
        // A fader at the bottom, or a missing one, starts no voices at all.
        if (volume <= 0.0f) continue;
        // Both instruments of a line sound when both are on; the hole never chooses.
        const std::array<int32_t, 2>& samples = LineSampleTable[static_cast<std::size_t>(line)];
        if (SwitchBit(controls.switchA)) SoundInstrument(samples[kSideA], volume, due);
        if (SwitchBit(controls.switchB)) SoundInstrument(samples[kSideB], volume, due);
    }
}

void UpdateBeatLamp(platform::WindowHandle window) {
    // In step view the lamp lights on step 0 only; in pattern view it stays lit while the
    // transport runs.
    const bool lit = running && (patternView || currentStep == 0);
    // Until the lamp has been marked once, beatLampLit says nothing about the picture, so the
    // first call goes on even if the state seems unchanged.
    if (beatLampKnown && beatLampLit == lit) return;
    const int lamp = FindBeatLampRow();
    // Leaves the stored state alone, so a later call tries again.
    if (lamp < 0) return;
    beatLampLit = lit;
    beatLampKnown = true;
    InvalidateElement(window, lamp, 0, false);
}

void AdvanceStep(platform::WindowHandle window, std::optional<StepDueTime> due) {
    // A step message may still be queued when the transport stops; it must not move the sequence.
    if (!running) return;
    if (due) RecordStepLateness(stepLateness, std::chrono::steady_clock::now() - *due);
    // Every writer keeps the length in 5..16; a zero must still never divide.
    const uint64_t length = sequenceLength != 0 ? sequenceLength : kPatternSteps;
    const uint64_t previous = currentStep;
    // With length 16, step 15 is followed by 0. If the length was cut to 5 while at step 12, 13 %
    // 5 continues at step 3, back within range.
    currentStep = (previous + 1) % length;
    // Sound first: drawing below only marks rectangles, the paint comes last.
    TriggerStep(currentStep, due);
    UpdateBeatLamp(window);
    if (!patternView) {
        // The column just left and the one just reached both change, and currentStep has already
        // moved when they are painted.
        RedrawStepColumn(window, previous);
        RedrawStepColumn(window, currentStep);
    }
    platform::PaintWindowNow(window);
}

void RedrawStepColumn(platform::WindowHandle window, uint64_t step) {
    RedrawPunched(window, [step](int, int keyStep) { return static_cast<uint64_t>(keyStep) == step; });
}

void RedrawLineKeys(platform::WindowHandle window, int line) {
    RedrawPunched(window, [line](int keyLine, int) { return keyLine == line; });
}

void RedrawPunchedKeys(platform::WindowHandle window) {
    RedrawPunched(window, [](int, int) { return true; });
}

}  // namespace quillmark
