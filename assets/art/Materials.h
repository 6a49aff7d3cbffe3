#pragma once
// Per-pixel surface textures for the large pictures. Each is a pure function of the pixel's
// coordinates, so rows can be shaded on any thread in any order.

#include <cstdint>
#include <vector>

#include "assets/art/Canvas.h"
#include "assets/art/Parallel.h"

namespace quillmark::art {

struct Rgb {
    float r, g, b;
};

inline Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
inline Rgb Lerp(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline uint32_t Opaque(Rgb c) { return PackArgb(c.r, c.g, c.b, 1.0f); }

// Fine horizontal streaks of brushed metal; value about -1..1. Rows are precomputed, and
// each row's streak strength wanders slowly along x.
struct BrushedMetal {
    BrushedMetal(int height, uint32_t seed);
    float At(int x, int y) const;

    std::vector<float> rowFine;
    std::vector<float> rowCoarse;
    std::vector<float> rowPhase;
    uint32_t seed;
};

// Walnut-like grain running along x: tone 0 (dark late wood) .. 1 (light early wood) for
// one row segment at a time. The slow bending of the rings is sampled on a coarse grid
// and interpolated; only the fine pores are evaluated per pixel.
void WoodGrainRow(int y, int x0, int x1, uint32_t seed, float* tone);

// A soft mottle for painted and felt surfaces; about -1..1.
float Mottle(float x, float y, uint32_t seed);

// Hammer-tone paint: small dimples lit from the top left; about -1..1.
float HammerTone(float x, float y, uint32_t seed);

// Runs shade(x, y) -> 0xAARRGGBB for every pixel of rows [y0, y1) and columns [x0, x1).
template <class Shade>
void ShadeRect(Canvas& canvas, int x0, int y0, int x1, int y1, const Shade& shade) {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > canvas.width) x1 = canvas.width;
    if (y1 > canvas.height) y1 = canvas.height;
    if (x1 <= x0 || y1 <= y0) return;
    ParallelRows(y1 - y0, [&](int begin, int end) {
        for (int y = y0 + begin; y < y0 + end; ++y) {
            uint32_t* row = canvas.Row(y);
            for (int x = x0; x < x1; ++x) row[x] = shade(x, y);
        }
    });
}

}  // namespace quillmark::art
