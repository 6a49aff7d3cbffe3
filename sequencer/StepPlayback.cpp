#include "sequencer/StepPlayback.h"

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

namespace {

struct StepKeyRow {
    int row;
    int line;
    int step;
};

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
void RedrawPunched(const Pattern& livePattern, platform::WindowHandle window, Select select) {
    const StepKeyRows& rows = StepKeys();
    for (int i = 0; i < rows.count; ++i) {
        const StepKeyRow& key = rows.keys[static_cast<std::size_t>(i)];
        if (!livePattern[static_cast<std::size_t>(key.line)][static_cast<std::size_t>(key.step)]) continue;
        if (select(key.line, key.step)) InvalidateElement(window, key.row, 0, false);
    }
}

bool SwitchBit(const PanelState& panel, int row) {
    return row >= 0 && panel.toggleBits.test(static_cast<std::size_t>(row));
}

void SoundInstrument(AudioEngine& audioEngine, int32_t sample, float volume, const std::optional<StepDueTime>& due) {
    if (due) {
        audioEngine.TriggerVoiceAt(sample, volume, *due);
    } else {
        audioEngine.TriggerVoice(sample, volume);
    }
}

}  // namespace

void TriggerStep(SequencerPart& sequencer, uint64_t step, std::optional<StepDueTime> due) {
    const Transport& transport = sequencer.transport;
    if (transport.patternView || step >= kPatternSteps) return;
    const PanelState& panel = sequencer.panel;
    for (int line = 0; line < kPatternLines; ++line) {
        if (!transport.livePattern[static_cast<std::size_t>(line)][step]) continue;
        const LineControlRows& controls = LineControls(line);
        const float volume = FaderVolume(panel, controls.slider);
        if (volume <= 0.0f) continue;
        // Both instruments of a line sound when both are on; the hole never chooses.
        const std::array<int32_t, 2>& samples = sequencer.sound.LineSampleTable[static_cast<std::size_t>(line)];
        AudioEngine& engine = sequencer.sound.audioEngine;
        if (SwitchBit(panel, controls.switchA)) SoundInstrument(engine, samples[kSideA], volume, due);
        if (SwitchBit(panel, controls.switchB)) SoundInstrument(engine, samples[kSideB], volume, due);
    }
}

void UpdateBeatLamp(Transport& transport, platform::WindowHandle window) {
    const bool lit = transport.running && (transport.patternView || transport.currentStep == 0);
    if (transport.beatLampKnown && transport.beatLampLit == lit) return;
    const int lamp = FindBeatLampRow();
    if (lamp < 0) return;
    transport.beatLampLit = lit;
    transport.beatLampKnown = true;
    InvalidateElement(window, lamp, 0, false);
}

void AdvanceStep(SequencerPart& sequencer, platform::WindowHandle window, std::optional<StepDueTime> due) {
    Transport& transport = sequencer.transport;
    if (!transport.running) return;
    if (due) RecordStepLateness(sequencer.stepLateness, std::chrono::steady_clock::now() - *due);
    // Every writer keeps the length in 5..16; a zero must still never divide.
    const uint64_t length = transport.sequenceLength != 0 ? transport.sequenceLength : kPatternSteps;
    const uint64_t previous = transport.currentStep;
    transport.currentStep = (previous + 1) % length;
    // Sound first: drawing below only marks rectangles, the paint comes last.
    TriggerStep(sequencer, transport.currentStep, due);
    UpdateBeatLamp(transport, window);
    if (!transport.patternView) {
        RedrawStepColumn(transport, window, previous);
        RedrawStepColumn(transport, window, transport.currentStep);
    }
    platform::PaintWindowNow(window);
}

void RedrawStepColumn(const Transport& transport, platform::WindowHandle window, uint64_t step) {
    RedrawPunched(transport.livePattern, window,
                  [step](int, int keyStep) { return static_cast<uint64_t>(keyStep) == step; });
}

void RedrawLineKeys(const Transport& transport, platform::WindowHandle window, int line) {
    RedrawPunched(transport.livePattern, window, [line](int keyLine, int) { return keyLine == line; });
}

void RedrawPunchedKeys(const Transport& transport, platform::WindowHandle window) {
    RedrawPunched(transport.livePattern, window, [](int, int) { return true; });
}

}  // namespace quillmark
