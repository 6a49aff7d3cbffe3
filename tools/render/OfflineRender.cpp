#include "OfflineRender.h"

#include <algorithm>
#include <chrono>

#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "panel/AssetDirectory.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"

namespace quillmark::render {
namespace {

// A 96 kHz 16-bit stereo WAV file of one silent frame.
constexpr uint8_t kSilentFrameWav[] = {
    'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
    0x00, 0x77, 0x01, 0x00, 0x00, 0xDC, 0x05, 0x00, 4, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0, 0, 0,
};

class VectorSink : public SampleSink {
public:
    explicit VectorSink(std::vector<int16_t>& samples) : samples_(samples) {}
    bool Take(std::span<const int16_t> interleaved) override {
        samples_.insert(samples_.end(), interleaved.begin(), interleaved.end());
        return true;
    }

private:
    std::vector<int16_t>& samples_;
};

}  // namespace

void InsertCard(RenderMachine& machine, const PunchCard& card) {
    AudioEngine& audioEngine = machine.sound.audioEngine;
    EffectsWindow& effectsWindow = machine.sound.effectsWindow;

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
    machine.sequencer.transport.livePattern = card.grid;
    ApplyCardSettings(machine.sequencer, nullptr, card);
}

double RunFramesPerStep(RenderMachine& machine) {
    // A run takes the tempo last passed when it starts.
    return machine.sound.audioEngine.EditTimeline([](StepTimeline& timeline) { return timeline.nextFramesPerStep; });
}

void PressRun(RenderMachine& machine) {
    // The run switch before the first frame: step 0 sounds on frame 0 and the timeline runs
    // on from the engine's frame counter, as it does from a device's periods.
    PublishStepScore(machine.sequencer);
    StartPlaying(machine.sequencer, nullptr);
}

void StartMachineWithCard(RenderMachine& machine, const PunchCard& card) {
    InsertCard(machine, card);
    PressRun(machine);
}

std::array<bool, kInstrumentCount> InstrumentsInUse(const RenderMachine& machine) {
    // The rule the step score sounds by (ComposeStepScore), over every step of the pattern.
    const PanelState& panel = machine.sequencer.panel;
    std::array<bool, kInstrumentCount> inUse{};
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        const auto& holes = machine.sequencer.transport.livePattern[static_cast<std::size_t>(line)];
        const LineControlRows& controls = LineControls(line);
        if (std::none_of(holes.begin(), holes.end(), [](bool hole) { return hole; })) continue;
        if (!(FaderVolume(panel, controls.slider) > 0.0f)) continue;
        const auto on = [&panel](int row) { return row >= 0 && panel.toggleBits.test(static_cast<std::size_t>(row)); };
        inUse[static_cast<std::size_t>(InstrumentNumber(line, kSideA))] = on(controls.switchA);
        inUse[static_cast<std::size_t>(InstrumentNumber(line, kSideB))] = on(controls.switchB);
    }
    return inUse;
}

bool LoadInstrumentsInUse(RenderMachine& machine, const std::array<bool, kInstrumentCount>& inUse) {
    std::vector<AudioEngine::SampleBlock> blocks;
    for (int number = 0; number < kInstrumentCount; ++number) {
        const EmbeddedAsset* asset = inUse[static_cast<std::size_t>(number)] ? FindAsset(InstrumentFileName(number)) : nullptr;
        if (inUse[static_cast<std::size_t>(number)] && (asset == nullptr || asset->size < 0)) return false;
        blocks.push_back(asset != nullptr ? AudioEngine::SampleBlock{asset->bytes, static_cast<std::size_t>(asset->size), true}
                                          : AudioEngine::SampleBlock{kSilentFrameWav, sizeof kSilentFrameWav});
    }
    const std::vector<int32_t> indexes = machine.sound.audioEngine.LoadSamples(blocks);
    for (int number = 0; number < kInstrumentCount; ++number) {
        // The store was empty: a complete load gives every instrument its own number.
        if (indexes[static_cast<std::size_t>(number)] != number) return false;
        machine.sound.LineSampleTable[static_cast<std::size_t>(InstrumentLineOf(number))]
                                     [static_cast<std::size_t>(InstrumentSideOf(number))] = number;
    }
    return true;
}

bool RenderRunningMachine(RenderMachine& machine, uint64_t frames, SampleSink& sink) {
    std::array<int16_t, 2 * kBlockFrames> block;
    for (uint64_t start = 0; start < frames; start += kBlockFrames) {
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(kBlockFrames, frames - start));
        machine.sound.audioEngine.RenderBlock(block.data(), count);
        if (!sink.Take(std::span<const int16_t>(block.data(), 2 * std::size_t{count}))) return false;
    }
    return true;
}

std::vector<int16_t> RenderRunningMachine(RenderMachine& machine, uint64_t frames) {
    std::vector<int16_t> samples;
    samples.reserve(2 * frames);
    VectorSink sink(samples);
    RenderRunningMachine(machine, frames, sink);
    return samples;
}

}  // namespace quillmark::render
