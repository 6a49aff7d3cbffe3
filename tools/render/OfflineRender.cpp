#include "OfflineRender.h"

#include <algorithm>
#include <chrono>

#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepPlayback.h"

namespace quillmark::render {

void StartMachineWithCard(const PunchCard& card) {
    ResetPanelState();
    ResetSequencerState();
    audioEngine.SetMuted(false);

    // What opening the output does to the engine.
    audioEngine.SetOutputRate(kOutputRate);
    audioEngine.PrepareReverb(static_cast<double>(kOutputRate));
    // Start-up's effects and mixer settings.
    AttachEngine(effectsWindow, &audioEngine);
    SelectPreset(effectsWindow, 0);
    audioEngine.SetReverbEnabled(false);
    for (uint32_t i = 0; i < kInstrumentCount; ++i) audioEngine.SetSend(i, 0.0f);
    SyncFromEngine(effectsWindow);
    audioEngine.SetAutoStop(true, 0.00001f, 100, 50);
    audioEngine.SetMasterVolume(MasterGainForKnob(volumeKnob.value));

    // The insertion, without its animation: the holes, then the panel settings.
    livePattern = card.grid;
    ApplyCardSettings(nullptr, card);

    // The run switch, pressed at the simulated clock's zero: the next frame rendered plays
    // at that time, and the steps run on the same schedule as the live program's.
    audioEngine.AnchorOutputClock(StepDueTime{});
    running = true;
    currentStep = 0;
    TriggerStep(0, StepDueTime{});
}

std::vector<int16_t> RenderRunningMachine(uint64_t frames) {
    std::vector<int16_t> samples(2 * frames);
    // The step clock's own period, in whole nanoseconds; step k is due k periods after the start.
    const auto period = static_cast<uint64_t>(StepPeriod(tempoBpm).count());
    constexpr uint64_t kNanosPerSecond = 1'000'000'000;
    uint64_t nextStep = 1;
    for (uint64_t start = 0; start < frames; start += kBlockFrames) {
        // Every step due by the start of this block has been handled on the GUI thread by now.
        while (nextStep * period * kOutputRate <= start * kNanosPerSecond) {
            AdvanceStep(nullptr, StepDueTime{} + std::chrono::nanoseconds(nextStep * period));
            ++nextStep;
        }
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(kBlockFrames, frames - start));
        audioEngine.RenderBlock(samples.data() + 2 * start, count);
    }
    return samples;
}

}  // namespace quillmark::render
