#pragma once
// The twelve instrument files: what each is called, how long it is and how it is finished.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/instruments/Sound.h"

namespace quillmark::instruments {

inline constexpr uint32_t kFileRate = 96000;
inline constexpr std::size_t kLongFrames = 960000;  // 10 s
inline constexpr std::size_t kShortFrames = 46500;  // about 0.48 s

struct InstrumentRecipe {
    const char* fileName;
    std::size_t frames;
    void (*render)(Sound& out);
    double fadeStart;  // seconds: a raised-cosine fade from here ...
    double fadeEnd;    // ... to here, where the voice is cut and exact zeros follow
    double loudness;   // target momentary loudness in LUFS, before the peak ceiling
};

extern const std::array<InstrumentRecipe, 12> kInstrumentRecipes;

struct RenderedInstrument {
    std::vector<int32_t> interleaved;  // 24-bit left, right, ... of recipe.frames frames
    double loudnessBefore;             // LUFS of the raw voice
    double gainDb;                     // level applied
    bool peakLimited;                  // the peak ceiling, not the loudness, set the level
};

RenderedInstrument RenderInstrument(const InstrumentRecipe& recipe);

}  // namespace quillmark::instruments
