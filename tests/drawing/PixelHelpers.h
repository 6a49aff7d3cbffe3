#pragma once
// Small readers of premultiplied ARGB pixels for the drawing tests.

#include <cstdint>
#include <cstdlib>

#include "platform/Drawing.h"

namespace quillmark::testing {

inline int Alpha(uint32_t p) { return static_cast<int>(p >> 24); }
inline int Red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int Green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

// Every channel within tolerance of the expected pixel.
inline bool Near(uint32_t actual, uint32_t expected, int tolerance = 1) {
    return std::abs(Alpha(actual) - Alpha(expected)) <= tolerance &&
           std::abs(Red(actual) - Red(expected)) <= tolerance &&
           std::abs(Green(actual) - Green(expected)) <= tolerance &&
           std::abs(Blue(actual) - Blue(expected)) <= tolerance;
}

// Smallest box holding every pixel whose alpha is above 0; empty when there is none.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right/bottom inclusive
    bool Empty() const { return right < left; }
};

inline InkBox FindInk(const platform::Image* image) {
    InkBox box;
    const int width = platform::ImageWidth(image);
    const int height = platform::ImageHeight(image);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (Alpha(platform::ReadPixel(image, x, y)) == 0) continue;
            if (x < box.left) box.left = x;
            if (x > box.right) box.right = x;
            if (y < box.top) box.top = y;
            if (y > box.bottom) box.bottom = y;
        }
    }
    return box;
}

}  // namespace quillmark::testing
