#pragma once
// An engine with a few instruments and the reverb on, and a twin that renders the same
// stream straight through with RenderBlock: what the device hears must equal it.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/headless/HeadlessAudio.h"

namespace quillmark::testing {

// Deterministic noise, so a frame out of place changes the output.
inline SampleData NoiseSample(uint32_t rate, std::size_t frames, uint64_t seed, float level) {
    SampleData s;
    s.sampleRate = rate;
    s.left.resize(frames);
    s.right.resize(frames);
    uint64_t state = seed;
    const auto next = [&state, level] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<float>(static_cast<int64_t>(state >> 40) - (1 << 23)) / 8388608.0f * level;
    };
    for (std::size_t k = 0; k < frames; ++k) {
        s.left[k] = next();
        s.right[k] = next();
    }
    return s;
}

// Three instruments at the rates the mixer treats differently (whole steps of 2 and 1, and an
// interpolated step), two of them feeding the reverb.
inline void LoadTestInstruments(AudioEngine& engine) {
    engine.AddSample(NoiseSample(96000, 40000, 11, 0.3f));
    engine.AddSample(NoiseSample(48000, 9000, 23, 0.2f));
    engine.AddSample(NoiseSample(44100, 7000, 37, 0.25f));
    engine.SetSend(0, 0.6f);
    engine.SetSend(2, 0.4f);
    engine.SetReverbEnabled(true);
    engine.SetReturn(0.5f);
    engine.SetMasterVolume(0.8f);
}

// The reference: the same instruments at 48 kHz, rendered straight through, in one call up to
// the frame asked for.
struct TwinStream {
    std::unique_ptr<AudioEngine> engine = std::make_unique<AudioEngine>();
    std::vector<int16_t> samples;

    TwinStream() {
        LoadTestInstruments(*engine);
        engine->SetOutputRate(kOutputRate);
        engine->PrepareReverb(static_cast<double>(kOutputRate));
    }

    void RenderThrough(uint64_t frames) {
        const std::size_t at = samples.size();
        if (2 * frames <= at) return;
        samples.resize(2 * frames);
        // In one call, however long: the stream must not depend on how it is cut.
        engine->RenderBlock(samples.data() + at, static_cast<uint32_t>(frames - at / 2));
    }
};

inline bool AllZero(const std::vector<int16_t>& v) {
    for (int16_t s : v) {
        if (s != 0) return false;
    }
    return true;
}

}  // namespace quillmark::testing
