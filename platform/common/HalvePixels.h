#pragma once
// Halving premultiplied ARGB pixels with a 2 × 2 box: the prefilter every build runs before
// a strong high-quality downscale, so the library's own filter has only a small last step.
// Only platform code includes this header.

#include <cstddef>

#include "platform/Drawing.h"

namespace quillmark::platform {

// Writes the region (x, y, width, height) of in at half size, rounded up, into out: each
// pixel the rounded mean of a 2 × 2 block, edge pixels repeating for odd sizes. Strides are
// in bytes; the region must lie inside in, and out must hold the halved size.
void HalvePixels(const unsigned char* in, std::size_t inStride, int x, int y, int width, int height,
                 unsigned char* out, std::size_t outStride);

// Pictures at least this large (in source pixels) are prefiltered; smaller ones are cheap
// for the library's own filter.
constexpr double kPrefilteredPixels = 512.0 * 512.0;

struct HalvingRegion {
    int left = 0, top = 0, width = 0, height = 0;
};

// The next halving for a picture of imageWidth × imageHeight whose source part is drawn
// onto deviceWidth × deviceHeight device pixels: false once it would no longer shrink at
// least twofold both ways, or the part is too thin to halve. Afterwards source is in the
// halved picture's coordinates.
bool NextHalving(DrawRect& source, double deviceWidth, double deviceHeight, int imageWidth, int imageHeight,
                 HalvingRegion& region);

}  // namespace quillmark::platform
