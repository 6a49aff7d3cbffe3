#pragma once
// Straight and premultiplied ARGB words, rounded the way cairo rounds them, so every build's
// decoder and encoder keep a picture's exact pixels. Only platform code includes this header.

#include <cstdint>

namespace quillmark::platform {

inline uint32_t MultiplyAlpha(uint32_t alpha, uint32_t colour) {
    const uint32_t t = alpha * colour + 0x80;
    return (t + (t >> 8)) >> 8;
}

// 0xAARRGGBB with straight colour to the same with colour multiplied by alpha.
inline uint32_t Premultiply(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    if (alpha == 0xFF) return argb;
    if (alpha == 0) return 0;
    return (alpha << 24) | (MultiplyAlpha(alpha, (argb >> 16) & 0xFF) << 16) |
           (MultiplyAlpha(alpha, (argb >> 8) & 0xFF) << 8) | MultiplyAlpha(alpha, argb & 0xFF);
}

// The way back, as cairo's PNG writer does it: colour divided by alpha, rounded to nearest.
inline uint32_t Unpremultiply(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    if (alpha == 0xFF) return argb;
    if (alpha == 0) return 0;
    const auto divide = [alpha](uint32_t colour) {
        const uint32_t value = (colour * 255 + alpha / 2) / alpha;
        return value > 0xFF ? 0xFFu : value;
    };
    return (alpha << 24) | (divide((argb >> 16) & 0xFF) << 16) | (divide((argb >> 8) & 0xFF) << 8) |
           divide(argb & 0xFF);
}

}  // namespace quillmark::platform
