#pragma once
// Where a card's steps must sound in a render, worked out from the card alone: the run
// switch sounds step 0 on frame 0, and step k sounds k sixteenth notes later, on the nearest
// frame to k × 48000·60/(4·bpm).

#include <cmath>
#include <cstdint>
#include <vector>

#include "cards/PunchCard.h"

namespace quillmark::testing {

inline constexpr uint64_t kRenderRate = 48000;

// The tempo the card's knob setting gives, 40 BPM at 0 to 240 at 1, and a step's frames at it.
inline double CardBpm(const PunchCard& card) { return 40.0 + 200.0 * static_cast<double>(card.settings.tempoNormalized); }
inline double FramesPerSixteenth(double bpm) { return static_cast<double>(kRenderRate) * 60.0 / (bpm * 4.0); }

// The frame step k of a grid of framesPerStep starts on.
inline uint64_t StepFrame(uint64_t k, double framesPerStep) {
    return static_cast<uint64_t>(std::floor(static_cast<double>(k) * framesPerStep + 0.5));
}

// Whether the card's column sounds anything: a hole on a line with its fader up (at least
// one pixel of travel) and one of the line's instruments switched on.
inline bool ColumnSounds(const PunchCard& card, std::size_t column) {
    const CardSettings& s = card.settings;
    for (std::size_t line = 0; line < kCardLineCount; ++line) {
        const bool switched = s.instrumentEnabled[line] || s.instrumentEnabled[line + kCardLineCount];
        const bool faderUp = std::trunc(s.lineVolumes[line] * 650.0 + 0.5) >= 1.0;
        if (card.grid[line][column] && switched && faderUp) return true;
    }
    return false;
}

// Frames at which sounding steps start, for a render of `frames`.
inline std::vector<uint64_t> ExpectedOnsetFrames(const PunchCard& card, uint64_t frames) {
    const double framesPerStep = FramesPerSixteenth(CardBpm(card));
    std::vector<uint64_t> onsets;
    for (uint64_t k = 0;; ++k) {
        const uint64_t frame = StepFrame(k, framesPerStep);
        if (frame >= frames) break;
        if (ColumnSounds(card, k % card.settings.sequenceLength)) onsets.push_back(frame);
    }
    return onsets;
}

}  // namespace quillmark::testing
