#pragma once
// A premultiplied-ARGB pixel buffer with a cairo surface over it. Textures are written
// straight into the pixels; shapes and text go through cairo.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmark::art {

struct Canvas {
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }

    int width;
    int height;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, premultiplied, as cairo keeps them
    cairo_surface_t* surface;
};

// One drawing context on a canvas; flushed into the pixels when it goes away.
struct Cairo {
    explicit Cairo(Canvas& canvas);
    ~Cairo();
    Cairo(const Cairo&) = delete;
    Cairo& operator=(const Cairo&) = delete;
    operator cairo_t*() const { return cr; }

    cairo_t* cr;
    cairo_surface_t* surface;
};

// An 8-bit coverage mask, used for soft shadows and glows.
struct Mask {
    Mask(int width, int height);
    ~Mask();
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;

    int width;
    int height;
    cairo_surface_t* surface;
};

// Packs straight (not premultiplied) 0..1 channels into an opaque-or-not ARGB word.
inline uint32_t PackArgb(float r, float g, float b, float a = 1.0f) {
    auto byte = [](float v) {
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<uint32_t>(v * 255.0f + 0.5f);
    };
    const uint32_t ab = byte(a);
    const float pa = static_cast<float>(ab) / 255.0f;
    return ab << 24 | byte(r * pa) << 16 | byte(g * pa) << 8 | byte(b * pa);
}

}  // namespace quillmark::art
