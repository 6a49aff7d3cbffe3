#pragma once
// Deterministic noise: integer hashing of lattice points, so every value depends only on
// its coordinates and seed, never on evaluation order or thread.

#include <cmath>
#include <cstdint>

namespace quillmark::art {

inline uint32_t Hash3(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Uniform in [-1, 1).
inline float HashSigned(int32_t x, int32_t y, uint32_t seed) {
    return static_cast<float>(Hash3(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) >> 8) *
               (2.0f / 16777216.0f) -
           1.0f;
}

inline float SmoothFade(float t) { return t * t * (3.0f - 2.0f * t); }

inline int32_t FloorToInt(float v) {
    const int32_t i = static_cast<int32_t>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

// Value noise in [-1, 1], smooth between lattice points one unit apart.
inline float ValueNoise(float x, float y, uint32_t seed) {
    const int32_t ix = FloorToInt(x);
    const int32_t iy = FloorToInt(y);
    const float tx = SmoothFade(x - static_cast<float>(ix));
    const float ty = SmoothFade(y - static_cast<float>(iy));
    const float a = HashSigned(ix, iy, seed);
    const float b = HashSigned(ix + 1, iy, seed);
    const float c = HashSigned(ix, iy + 1, seed);
    const float d = HashSigned(ix + 1, iy + 1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

inline float ValueNoise1(float x, uint32_t seed) {
    const int32_t ix = FloorToInt(x);
    const float t = SmoothFade(x - static_cast<float>(ix));
    const float a = HashSigned(ix, 0, seed);
    return a + (HashSigned(ix + 1, 0, seed) - a) * t;
}

// A few octaves of value noise, each half the size and half the weight; about [-1, 1].
inline float Fractal(float x, float y, uint32_t seed, int octaves) {
    float sum = 0.0f;
    float weight = 0.5f;
    float norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += weight;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 5.3f;
        weight *= 0.5f;
    }
    return sum / norm;
}

// Sequential pseudo-random numbers for placing things (screw angles and the like).
struct SplitMix {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
};

}  // namespace quillmark::art
