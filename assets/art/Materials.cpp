/*
 * Builds surface tones by layering value noise of several wavelengths. Brushed metal is split in
 * two: the constructor tabulates what depends on the row alone, and At adds the slow change along
 * x. Wood grain goes one row segment at a time into the caller's buffer, while the mottle and the
 * hammer tone are computed point by point. Small offsets added to the seed give the layers of one
 * texture different noise.
 */
#include "assets/art/Materials.h"

#include <cmath>

#include "assets/art/Noise.h"

namespace quillmark::art {

BrushedMetal::BrushedMetal(int height, uint32_t s)
    : rowFine(static_cast<size_t>(height)), rowCoarse(static_cast<size_t>(height)),
      rowPhase(static_cast<size_t>(height)), seed(s) {
    for (int y = 0; y < height; ++y) {
        const float fy = static_cast<float>(y);
        // Streaks a few pixels high, so they survive the panel's downscaling.
        rowFine[static_cast<size_t>(y)] = 0.6f * ValueNoise1(fy / 2.2f, seed) + 0.4f * ValueNoise1(fy / 5.5f, seed + 1);
        rowCoarse[static_cast<size_t>(y)] = ValueNoise1(fy / 19.0f, seed + 2);
        // HashSigned lies in [-1, 1), so the phase lies in [0, 194). It moves each row to its own
        // stretch of the noise; without it the rows would brighten and fade at the same x, since
        // At uses one seed for them.
        rowPhase[static_cast<size_t>(y)] = 97.0f * (HashSigned(y, 0, seed + 3) + 1.0f);
    }
}

// y indexes the row tables directly, so it must be below the height given to the constructor.
float BrushedMetal::At(int x, int y) const {
    const size_t row = static_cast<size_t>(y);
    const float along = ValueNoise1(static_cast<float>(x) / 520.0f + rowPhase[row], seed + 4);
    // With along in [-1, 1] the fine streaks keep a strength between 0.1 and 1.0, so they fade but
    // never change sign.
    return rowFine[row] * (0.55f + 0.45f * along) + 0.5f * rowCoarse[row];
}

// The caller provides room for x1 - x0 values; tone[0] belongs to x0.
void WoodGrainRow(int y, int x0, int x1, uint32_t seed, float* tone) {
    constexpr int kStep = 16;
    const float fy = static_cast<float>(y);
    auto sample = [&](int x, float* warp, float* figure) {
        const float fx = static_cast<float>(x);
        *warp = 80.0f * Fractal(fx / 1700.0f, fy / 460.0f, seed, 3) + 10.0f * ValueNoise(fx / 260.0f, fy / 60.0f, seed + 7);
        *figure = ValueNoise(fx / 1100.0f, fy / 190.0f, seed + 11);
    };
    // Samples sit on multiples of kStep, so a pixel's value does not depend on x0.
    int cell = (x0 >= 0 ? x0 / kStep : (x0 - kStep + 1) / kStep) * kStep;
    // The cell start rounds down for negative x0 too: -5 gives (-5 - 15) / 16 = -1 and a cell at
    // -16, so t stays in [0, 1).
    float warp0, figure0, warp1, figure1;
    sample(cell, &warp0, &figure0);
    sample(cell + kStep, &warp1, &figure1);
    for (int x = x0; x < x1; ++x) {
        // x grows by one, so a single step catches up, and the old right sample serves as the new
        // left one.
        if (x >= cell + kStep) {
            cell += kStep;
            warp0 = warp1;
            figure0 = figure1;
            sample(cell + kStep, &warp1, &figure1);
        }
        const float t = static_cast<float>(x - cell) / kStep;
        const float warp = warp0 + (warp1 - warp0) * t;
        const float figure = figure0 + (figure1 - figure0) * t;
        const float fx = static_cast<float>(x);
        // Thin dark lines of late wood, one per ring, and finer lines between them.
        const float rings = (fy + warp) / 42.0f;
        // Signed distance to the nearest ring centre, in [-0.5, 0.5]. The dark line fades out at
        // |d| = 1 / sqrt(90), about 0.105, which is some 4.4 pixels of the 42 pixel spacing.
        const float d = rings - std::floor(rings + 0.5f);
        const float line = std::fmax(0.0f, 1.0f - (d * d) * 90.0f);
        const float fine = (fy + 0.6f * warp) / 9.0f;
        const float e = fine - std::floor(fine + 0.5f);
        const float fineLine = std::fmax(0.0f, 1.0f - (e * e) * 16.0f);
        const float pores = ValueNoise(fx / 70.0f, fy / 2.8f, seed + 13);
        float v = 0.62f - 0.22f * line - 0.05f * fineLine + 0.05f * pores + 0.2f * figure + 0.06f * std::fabs(2.0f * d);
        tone[x - x0] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
}

float Mottle(float x, float y, uint32_t seed) {
    return 0.7f * ValueNoise(x / 90.0f, y / 90.0f, seed) + 0.3f * ValueNoise(x / 14.0f, y / 14.0f, seed + 1);
}

float HammerTone(float x, float y, uint32_t seed) {
    // Slope of a dimpled height field toward the light.
    const float e = 1.5f;
    const float h = 1.0f / 9.0f;
    // Both samples need the same seed because they read one height field; they sit 3 pixels apart,
    // a third of a noise cell.
    const float dx = ValueNoise((x + e) * h, y * h, seed) - ValueNoise((x - e) * h, y * h, seed);
    const float dy = ValueNoise(x * h, (y + e) * h, seed) - ValueNoise(x * h, (y - e) * h, seed);
    return -(dx + dy) * 2.5f;
}

}  // namespace quillmark::art
