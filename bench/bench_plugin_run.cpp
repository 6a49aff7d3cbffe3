// The plugin's block against the standalone's: 64 voices with the reverb, 512 frames, on
// one machine made as the plugin makes it (its instruments, 48 kHz). The plugin's side is
// what run() does around the mix: the controls read, the host's position followed, the
// float channels written and the timeline's events read; the standalone's is RenderBlock
// into 16-bit stereo. A third case has the host connect the instruments' twelve outputs.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/LoadedEngine.h"
#include "plugin/PluginMachine.h"

namespace quillmark {
namespace {

using plugin::PluginMachine;

PluginMachine& Machine() {
    static auto* machine = [] {
        auto* m = new PluginMachine(48000);
        plugin::ControlValues controls = plugin::DefaultControls();
        controls[plugin::kEffectOn] = 1.0f;
        for (int i = 0; i < 12; ++i) controls[plugin::kSend1 + i] = 0.5f;
        controls[plugin::kMasterVolume] = 0.05f;
        plugin::ApplyControls(*m, controls);
        return m;
    }();
    return *machine;
}

void StartVoices(AudioEngine& engine) {
    std::vector<int16_t> out(2 * kBlockFrames);
    engine.RequestStopAll();
    engine.RenderBlock(out.data(), kBlockFrames);
    for (int v = 0; v < 64; ++v) {
        engine.TriggerVoice(v % 12, 0.5f);
        engine.RenderBlock(out.data(), 7);
    }
}

void BM_StandaloneRenderBlock64VoicesReverbOn(benchmark::State& state) {
    PluginMachine& machine = Machine();
    AudioEngine& engine = machine.sound.audioEngine;
    StartVoices(engine);
    std::vector<int16_t> out(2 * kBlockFrames);
    for (auto _ : state) {
        bench::KeepVoicesPlaying(engine, 64);
        engine.RenderBlock(out.data(), kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StandaloneRenderBlock64VoicesReverbOn)->Unit(benchmark::kMicrosecond);

// With `instrumentOutputs`, the host has all twelve of the instruments' outputs connected.
void PluginRun(benchmark::State& state, bool instrumentOutputs) {
    PluginMachine& machine = Machine();
    AudioEngine& engine = machine.sound.audioEngine;
    StartVoices(engine);
    std::vector<float> left(kBlockFrames), right(kBlockFrames);
    std::vector<float> instruments(instrumentOutputs ? 12 * kBlockFrames : 0);
    plugin::BlockOutputs out{left.data(), right.data(), {}};
    for (std::size_t i = 0; i < out.instruments.size() && instrumentOutputs; ++i) out.instruments[i] = &instruments[i * kBlockFrames];
    const plugin::ControlValues controls = machine.applied;
    // The host rolls at 120 BPM through the whole measurement, its position every block.
    int64_t frame = 0;
    for (auto _ : state) {
        bench::KeepVoicesPlaying(engine, 64);
        plugin::ApplyControls(machine, controls);
        plugin::NoteHostPosition(machine, {true, frame, true, 1.0, true, 120.0}, 0);
        plugin::RenderFrames(machine, out, 0, kBlockFrames);
        plugin::EndBlock(machine, kBlockFrames);
        frame += kBlockFrames;
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::DoNotOptimize(instruments.data());
    }
}

void BM_PluginRun64VoicesReverbOn(benchmark::State& state) { PluginRun(state, false); }
BENCHMARK(BM_PluginRun64VoicesReverbOn)->Unit(benchmark::kMicrosecond);

void BM_PluginRun64VoicesReverbOnInstrumentOutputs(benchmark::State& state) { PluginRun(state, true); }
BENCHMARK(BM_PluginRun64VoicesReverbOnInstrumentOutputs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillmark
