#pragma once
// Plays triggers through the engine the way the machine does: triggers land on block
// boundaries and RenderBlock mixes 48 kHz 16-bit stereo.

#include <cstdint>
#include <span>
#include <vector>

#include "audio/AudioEngine.h"

namespace quillmark::preview {

struct Trigger {
    double seconds;  // when, quantised to the block it falls in
    int32_t sampleIndex;
    float gain;
};

// Interleaved 16-bit stereo of at least `seconds`, whole blocks.
std::vector<int16_t> RenderTriggers(AudioEngine& engine, std::span<const Trigger> triggers, double seconds);

struct SingleHit {
    std::vector<int16_t> pcm;
    double freedSeconds;  // when silence detection or the end freed the voice; < 0 if never
};

// One trigger at full gain, rendered until the voice is freed (at most maxSeconds).
SingleHit RenderUntilFreed(AudioEngine& engine, int32_t sampleIndex, double maxSeconds);

}  // namespace quillmark::preview
