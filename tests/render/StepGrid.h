#pragma once
// Where a card's steps must sound in a render, worked out from the card alone: step k is
// due k sixteenth notes after the start and sounds on the frame of that time plus the
// scheduling latency, to the nearest frame.

#include <cmath>
#include <cstdint>
#include <vector>

#include "cards/PunchCard.h"

namespace quillmark::testing {

inline constexpr uint64_t kRenderRate = 48000;
inline constexpr uint64_t kRenderLatencyNs = 25'000'000;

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
    const double bpm = 40.0 + 200.0 * static_cast<double>(card.settings.tempoNormalized);
    const auto periodNs = static_cast<uint64_t>(15e9 / bpm);
    std::vector<uint64_t> onsets;
    for (uint64_t k = 0;; ++k) {
        const uint64_t frame = ((k * periodNs + kRenderLatencyNs) * kRenderRate + 500'000'000) / 1'000'000'000;
        if (frame >= frames) break;
        if (ColumnSounds(card, k % card.settings.sequenceLength)) onsets.push_back(frame);
    }
    return onsets;
}

}  // namespace quillmark::testing
