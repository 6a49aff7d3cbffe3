#include "OfflineRender.h"

#include <algorithm>
#include <chrono>

#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/StepClock.h"

namespace quillmark::render {

void StartMachineWithCard(RenderMachine& machine, const PunchCard& card) {
    AudioEngine& audioEngine = machine.sound.audioEngine;
    EffectsWindow& effectsWindow = machine.sound.effectsWindow;
    Transport& transport = machine.sequencer.transport;

    // What opening the output does to the engine.
    audioEngine.SetOutputRate(kOutputRate);
    audioEngine.PrepareReverb(static_cast<double>(kOutputRate));
    // Start-up's effects and mixer settings.
    SelectPreset(effectsWindow, 0);
    audioEngine.SetReverbEnabled(false);
    for (uint32_t i = 0; i < kInstrumentCount; ++i) audioEngine.SetSend(i, 0.0f);
    SyncFromEngine(effectsWindow);
    audioEngine.SetAutoStop(true, 0.00001f, 100, 50);
    audioEngine.SetMasterVolume(MasterGainForKnob(machine.sequencer.panel.volumeKnob.value));

    // The insertion, without its animation: the holes, then the panel settings.
    transport.livePattern = card.grid;
    ApplyCardSettings(machine.sequencer, nullptr, card);

    // The run switch, pressed at the simulated clock's zero: the next frame rendered plays
    // at that time, and the steps run on the same schedule as the live program's.
    audioEngine.AnchorOutputClock(StepDueTime{});
    transport.running = true;
    transport.currentStep = 0;
    TriggerStep(machine.sequencer, 0, StepDueTime{});
}

std::vector<int16_t> RenderRunningMachine(RenderMachine& machine, uint64_t frames) {
    std::vector<int16_t> samples(2 * frames);
    // The step clock's own period, in whole nanoseconds; step k is due k periods after the start.
    const auto period = static_cast<uint64_t>(StepPeriod(machine.sequencer.panel.tempoBpm).count());
    constexpr uint64_t kNanosPerSecond = 1'000'000'000;
    uint64_t nextStep = 1;
    for (uint64_t start = 0; start < frames; start += kBlockFrames) {
        // Every step due by the start of this block has been handled on the GUI thread by now.
        while (nextStep * period * kOutputRate <= start * kNanosPerSecond) {
            AdvanceStep(machine.sequencer, nullptr, StepDueTime{} + std::chrono::nanoseconds(nextStep * period));
            ++nextStep;
        }
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(kBlockFrames, frames - start));
        machine.sound.audioEngine.RenderBlock(samples.data() + 2 * start, count);
    }
    return samples;
}

}  // namespace quillmark::render
