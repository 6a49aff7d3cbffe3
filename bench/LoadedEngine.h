#pragma once
// The engine the audio benchmarks and the plain timing loop (tools/engine-timing) measure:
// twelve ten-second 96 kHz noise instruments, as the running program has them.

#include <cstdint>
#include <vector>

#include "audio/AudioEngine.h"

namespace quillmark::bench {

inline constexpr uint32_t kFrames96k = 960000;  // ten seconds, the long instruments

inline uint64_t Next(uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

inline float Noise(uint64_t& state) {
    return static_cast<float>(static_cast<int64_t>(Next(state) >> 40) - (1 << 23)) / 8388608.0f * 0.5f;
}

inline SampleData NoiseSample(uint64_t seed) {
    SampleData s;
    s.sampleRate = 96000;
    s.left.resize(kFrames96k);
    s.right.resize(kFrames96k);
    for (uint32_t k = 0; k < kFrames96k; ++k) {
        s.left[k] = Noise(seed);
        s.right[k] = Noise(seed);
    }
    return s;
}

// An engine as the running program has it: twelve 96 kHz instruments, silence detection on.
inline AudioEngine& LoadedEngine() {
    static AudioEngine* engine = [] {
        auto* e = new AudioEngine;
        e->SetOutputRate(48000);
        e->PrepareReverb(48000.0);
        e->SetAutoStop(true, 0.00001f, 100, 50);
        e->ApplyReverbPreset(0);
        for (uint64_t i = 0; i < 12; ++i) e->AddSample(NoiseSample(0x1234567ull + i));
        for (uint32_t i = 0; i < 12; ++i) e->SetSend(i, 0.5f);
        e->SetMasterVolume(0.05f);
        return e;
    }();
    return *engine;
}

inline void KeepVoicesPlaying(AudioEngine& engine, int voices) {
    for (int missing = voices - engine.ActiveVoiceCount(); missing > 0; --missing) {
        engine.TriggerVoice(missing % 12, 0.5f);
    }
}

// Silences the engine, sets the reverb and starts `voices` voices a few frames apart, so they
// read different places of memory as in a real mix; out holds at least one block.
inline void StartStaggeredVoices(AudioEngine& engine, int voices, bool reverb, std::vector<int16_t>& out) {
    engine.RequestStopAll();
    engine.RenderBlock(out.data(), kBlockFrames);
    engine.SetReverbEnabled(reverb);
    for (int v = 0; v < voices; ++v) {
        engine.TriggerVoice(v % 12, 0.5f);
        engine.RenderBlock(out.data(), 7);
    }
}

}  // namespace quillmark::bench
