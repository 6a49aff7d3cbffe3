#pragma once
// What tests of the panel and the sequencer need from a machine's engine: plain instruments
// to trigger, a silenced engine, and the voices that are sounding.

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"

namespace quillmark::testing {

struct Trigger {
    int32_t sample;
    float gain;
    friend bool operator==(const Trigger&, const Trigger&) = default;
};

inline void PrintTo(const Trigger& t, std::ostream* os) { *os << "{" << t.sample << ", " << t.gain << "}"; }

// Appends `count` constant 48 kHz samples to the engine; returns the first index.
inline int32_t AddConstantSamples(AudioEngine& engine, int count, std::size_t frames, float level) {
    int32_t first = -1;
    for (int i = 0; i < count; ++i) {
        SampleData sample;
        sample.sampleRate = kOutputRate;
        sample.left.assign(frames, level);
        sample.right.assign(frames, level);
        const int32_t index = engine.AddSample(std::move(sample));
        if (first < 0) first = index;
    }
    return first;
}

// Unmutes the engine and frees every voice (a stop-all is served by the next block).
inline void SilenceEngine(AudioEngine& engine) {
    engine.SetMuted(false);
    engine.RequestStopAll();
    int16_t frame[2];
    engine.RenderBlock(frame, 1);
}

// The voices sounding, in slot order.
inline std::vector<Trigger> SoundingVoices(AudioEngine& engine) {
    std::vector<Trigger> out;
    for (int slot = 0; slot < kVoiceCount; ++slot) {
        const Voice v = engine.VoiceAt(slot);
        if (v.active) out.push_back({v.sampleIndex, v.gain});
    }
    return out;
}

}  // namespace quillmark::testing
