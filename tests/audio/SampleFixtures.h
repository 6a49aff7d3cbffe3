#pragma once
// Small samples for mixer tests: constant, ramps and explicit frame lists.

#include <cstdint>
#include <vector>

#include "audio/AudioEngine.h"

namespace quillmark::testing {

inline SampleData MakeSample(uint32_t rate, std::vector<float> left, std::vector<float> right) {
    SampleData s;
    s.sampleRate = rate;
    s.left = std::move(left);
    s.right = std::move(right);
    return s;
}

inline SampleData MakeMono(uint32_t rate, std::vector<float> frames) {
    auto copy = frames;
    return MakeSample(rate, std::move(frames), std::move(copy));
}

inline SampleData MakeConstant(uint32_t rate, std::size_t frames, float value) {
    return MakeMono(rate, std::vector<float>(frames, value));
}

// Frame k holds k (left) and -k (right), scaled, so a read position shows in the output.
inline SampleData MakeRamp(uint32_t rate, std::size_t frames, float scale) {
    std::vector<float> left(frames), right(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        left[k] = static_cast<float>(k) * scale;
        right[k] = -static_cast<float>(k) * scale;
    }
    return MakeSample(rate, std::move(left), std::move(right));
}

inline std::vector<int16_t> Render(AudioEngine& engine, uint32_t frames) {
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames), 12345);
    engine.RenderBlock(out.data(), frames);
    return out;
}

}  // namespace quillmark::testing
