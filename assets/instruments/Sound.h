#pragma once
// A voice's raw output before finishing: two channels of double samples at kSampleRate.

#include <cstddef>
#include <vector>

#include "assets/instruments/SynthMath.h"

namespace quillmark::instruments {

struct Sound {
    std::vector<double> left;
    std::vector<double> right;

    explicit Sound(std::size_t frames) : left(frames, 0.0), right(frames, 0.0) {}
    std::size_t Frames() const { return left.size(); }
};

inline std::size_t SecondsToFrames(double seconds) { return static_cast<std::size_t>(seconds * kSampleRate + 0.5); }

}  // namespace quillmark::instruments
