// Mixer, reverb and decoder costs. A 512-frame block at 48 kHz lasts 10.67 ms, so 2 % of
// its budget is 213 us; the reverb reports frames per second (items).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "audio/dsp/Plate70Reverb.h"
#include "bench/LoadedEngine.h"

namespace quillmark {
namespace {

using namespace bench;

// With instrumentOutputs, the twelve instruments' own outputs are mixed beside the pair, as
// a device that carries them hands them every period.
void RenderBlock(benchmark::State& state, int voices, bool reverb, bool instrumentOutputs = false) {
    AudioEngine& engine = LoadedEngine();
    std::vector<int16_t> out(2 * kBlockFrames);
    std::vector<float> outputs(static_cast<std::size_t>(kInstrumentCount) * kBlockFrames);
    std::array<float*, kInstrumentCount> buffers{};
    for (std::size_t i = 0; instrumentOutputs && i < buffers.size(); ++i) buffers[i] = &outputs[i * kBlockFrames];
    const std::span<float* const> handed =
        instrumentOutputs ? std::span<float* const>(buffers) : std::span<float* const>();
    engine.SetInstrumentOutputs(instrumentOutputs);
    StartStaggeredVoices(engine, voices, reverb, out);
    for (auto _ : state) {
        KeepVoicesPlaying(engine, voices);
        if (instrumentOutputs) {
            engine.RenderBlock(out.data(), kBlockFrames, handed);
        } else {
            engine.RenderBlock(out.data(), kBlockFrames);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(outputs.data());
    }
    engine.SetInstrumentOutputs(false);
}

// 64 voices, one of them started again in the middle of every block by the timeline, as
// steps that land on their frame do: the voice's first chunk is streamed from its frame on.
void BM_RenderBlock64VoicesTimedReverbOn(benchmark::State& state) {
    AudioEngine& engine = LoadedEngine();
    engine.RequestStopAll();
    std::vector<int16_t> out(2 * kBlockFrames);
    engine.RenderBlock(out.data(), kBlockFrames);
    engine.SetReverbEnabled(true);
    for (int v = 0; v < 64; ++v) {
        engine.TriggerVoice(v % 12, 0.5f);
        engine.RenderBlock(out.data(), 7);
    }
    // A step every block, 300 frames into it: step 0 on the first frame of a 212-frame span.
    engine.EditTimeline([](StepTimeline& t) {
        for (std::size_t k = 0; k < kTimelineSteps; ++k) {
            t.score.hits[k][0] = {static_cast<int32_t>(k % 12), 0.5f};
            t.score.counts[k] = 1;
        }
        SetTimelineTempo(t, 48000.0 * 15.0 / kBlockFrames);
        return StartTimeline(t);
    });
    engine.RenderBlock(out.data(), kBlockFrames - 300);
    TimelineEvent event;
    for (auto _ : state) {
        engine.RenderBlock(out.data(), kBlockFrames);
        benchmark::DoNotOptimize(out.data());
        while (engine.PopTimelineEvent(event)) benchmark::DoNotOptimize(event);
    }
    engine.EditTimeline([](StepTimeline& t) { return StopTimeline(t); });
}
BENCHMARK(BM_RenderBlock64VoicesTimedReverbOn)->Unit(benchmark::kMicrosecond);

// What the timeline adds to a device callback, apart from mixing: an engine with no voices
// renders a span with its timeline running (the score sounds nothing, so no voice is mixed;
// the steps are played and told through the event queue, which a reader drains outside the
// measured time), and an idle twin, its timeline stopped, renders the same span in between.
// median_us and idle_us are the medians of each; added_us their difference, the timeline's
// share of the callback.
enum class SpanLoad {
    gridUsual,      // 120 BPM: a step every 6 000 frames, most spans have none
    gridEverySpan,  // a step in every span
    midiClock,      // under MIDI clock, one clock byte arriving before every span
};

void TimelineSpan(benchmark::State& state, uint32_t frames, SpanLoad load) {
    AudioEngine engine, idle;
    engine.EditTimeline([&](StepTimeline& t) {
        t.score = StepScore{};
        SetTimelineTempo(t, load == SpanLoad::gridEverySpan ? 48000.0 * 15.0 / frames : 120.0);
        if (load == SpanLoad::midiClock) SetTimelineSource(t, StepSource::midiClock);
        return StartTimeline(t);
    });
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    std::vector<double> spanMicros, idleMicros;
    spanMicros.reserve(1 << 20);
    idleMicros.reserve(1 << 20);
    using Clock = std::chrono::steady_clock;
    TimelineEvent event;
    for (auto _ : state) {
        if (load == SpanLoad::midiClock) engine.PushArrivedMidi(0xF8, Clock::now());
        const Clock::time_point start = Clock::now();
        engine.RenderBlock(out.data(), frames);
        const Clock::time_point end = Clock::now();
        idle.RenderBlock(out.data(), frames);
        const Clock::time_point idleEnd = Clock::now();
        benchmark::DoNotOptimize(out.data());
        while (engine.PopTimelineEvent(event)) benchmark::DoNotOptimize(event);
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        if (spanMicros.size() < spanMicros.capacity()) {
            spanMicros.push_back(seconds * 1e6);
            idleMicros.push_back(std::chrono::duration<double>(idleEnd - end).count() * 1e6);
        }
    }
    const auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    if (spanMicros.empty()) return;
    const double spanMedian = median(spanMicros);
    const double idleMedian = median(idleMicros);
    state.counters["median_us"] = spanMedian;
    state.counters["idle_us"] = idleMedian;
    state.counters["added_us"] = spanMedian - idleMedian;
    state.counters["steps"] = static_cast<double>(engine.TimelineFiguresNow().steps);
}

void BM_TimelineSpan512(benchmark::State& s) { TimelineSpan(s, 512, SpanLoad::gridUsual); }
void BM_TimelineSpan128(benchmark::State& s) { TimelineSpan(s, 128, SpanLoad::gridUsual); }
void BM_TimelineSpan512StepEach(benchmark::State& s) { TimelineSpan(s, 512, SpanLoad::gridEverySpan); }
void BM_TimelineSpan128StepEach(benchmark::State& s) { TimelineSpan(s, 128, SpanLoad::gridEverySpan); }
void BM_TimelineSpan512MidiClock(benchmark::State& s) { TimelineSpan(s, 512, SpanLoad::midiClock); }
void BM_TimelineSpan128MidiClock(benchmark::State& s) { TimelineSpan(s, 128, SpanLoad::midiClock); }
BENCHMARK(BM_TimelineSpan512)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineSpan128)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineSpan512StepEach)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineSpan128StepEach)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineSpan512MidiClock)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineSpan128MidiClock)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A new voice every 12 blocks (a step at 120 BPM), cycling through the twelve instruments,
// as a busy pattern leaves them: the voices stand far apart in memory instead of sharing
// cache lines with their neighbours. Reported per block.
void BM_RenderBlockStepsReverbOn(benchmark::State& state) {
    AudioEngine& engine = LoadedEngine();
    engine.RequestStopAll();
    std::vector<int16_t> out(2 * kBlockFrames);
    engine.RenderBlock(out.data(), kBlockFrames);
    engine.SetReverbEnabled(true);
    int step = 0;
    for (int warm = 0; warm < 64 * 12; ++warm) {  // until every slot is taken
        if (warm % 12 == 0) engine.TriggerVoice(step++ % 12, 0.5f);
        engine.RenderBlock(out.data(), kBlockFrames);
    }
    for (auto _ : state) {
        engine.TriggerVoice(step++ % 12, 0.5f);
        for (int block = 0; block < 12; ++block) engine.RenderBlock(out.data(), kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 12);  // blocks
}
BENCHMARK(BM_RenderBlockStepsReverbOn)->Unit(benchmark::kMicrosecond);

void BM_RenderBlock64VoicesReverbOn(benchmark::State& s) { RenderBlock(s, 64, true); }
void BM_RenderBlock64VoicesReverbOff(benchmark::State& s) { RenderBlock(s, 64, false); }
void BM_RenderBlock1VoiceReverbOn(benchmark::State& s) { RenderBlock(s, 1, true); }
void BM_RenderBlock1VoiceReverbOff(benchmark::State& s) { RenderBlock(s, 1, false); }
BENCHMARK(BM_RenderBlock64VoicesReverbOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBlock64VoicesReverbOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBlock1VoiceReverbOn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBlock1VoiceReverbOff)->Unit(benchmark::kMicrosecond);

// What the instruments' outputs cost while on (off they cost nothing: the blocks above).
void BM_RenderBlock64VoicesReverbOnInstrumentOutputs(benchmark::State& s) { RenderBlock(s, 64, true, true); }
void BM_RenderBlock1VoiceReverbOffInstrumentOutputs(benchmark::State& s) { RenderBlock(s, 1, false, true); }
BENCHMARK(BM_RenderBlock64VoicesReverbOnInstrumentOutputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderBlock1VoiceReverbOffInstrumentOutputs)->Unit(benchmark::kMicrosecond);

// One second of noise through the drum-room reverb, frame by frame or a block at a time.
void ReverbOneSecond(benchmark::State& state, bool inBlocks) {
    dsp::Plate70Reverb reverb;
    reverb.Prepare(48000.0);
    reverb.SetAll(0.42f, 0.58f, 0.92f, 5.0f, 1.0f);
    uint64_t seed = 99;
    constexpr uint32_t kFrames = 48000;
    constexpr uint32_t kPadded = (kFrames + kBlockFrames - 1) / kBlockFrames * kBlockFrames;
    std::vector<float> inL(kPadded), inR(kPadded), outL(kPadded), outR(kPadded);
    for (uint32_t i = 0; i < kFrames; ++i) {
        inL[i] = Noise(seed);
        inR[i] = Noise(seed);
    }
    for (auto _ : state) {
        if (inBlocks) {
            for (uint32_t at = 0; at < kFrames; at += kBlockFrames) {
                reverb.ProcessBlock(&inL[at], &inR[at], &outL[at], &outR[at], kBlockFrames);
            }
        } else {
            for (uint32_t i = 0; i < kFrames; ++i) {
                const dsp::StereoFrame f = reverb.Process(inL[i], inR[i]);
                outL[i] = f.left;
                outR[i] = f.right;
            }
        }
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);  // frames
}

void BM_ReverbOneSecond(benchmark::State& s) { ReverbOneSecond(s, false); }
void BM_ReverbOneSecondInBlocks(benchmark::State& s) { ReverbOneSecond(s, true); }
BENCHMARK(BM_ReverbOneSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverbOneSecondInBlocks)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> TenSecondWav() {
    const uint32_t dataBytes = kFrames96k * 2 * 3;
    std::vector<uint8_t> b(44 + dataBytes);
    auto put32 = [&](std::size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](std::size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    std::memcpy(&b[0], "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 96000);
    put32(28, 96000 * 6);
    put16(32, 6);
    put16(34, 24);
    std::memcpy(&b[36], "data", 4);
    put32(40, dataBytes);
    uint64_t seed = 7;
    for (std::size_t i = 44; i < b.size(); ++i) b[i] = static_cast<uint8_t>(Next(seed));
    return b;
}

void BM_LoadSampleTenSeconds(benchmark::State& state) {
    const std::vector<uint8_t> wav = TenSecondWav();
    for (auto _ : state) {
        AudioEngine engine;
        benchmark::DoNotOptimize(engine.LoadSample(wav.data(), wav.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(wav.size()));
}
BENCHMARK(BM_LoadSampleTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmark
