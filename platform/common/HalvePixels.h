#pragma once
// Halving premultiplied ARGB pixels with a 2 × 2 box: the prefilter every build runs before
// a strong high-quality downscale, so the library's own filter has only a small last step.
// Only platform code includes this header.

#include <cstddef>

namespace quillmark::platform {

// Writes the region (x, y, width, height) of in at half size, rounded up, into out: each
// pixel the rounded mean of a 2 × 2 block, edge pixels repeating for odd sizes. Strides are
// in bytes; the region must lie inside in, and out must hold the halved size.
void HalvePixels(const unsigned char* in, std::size_t inStride, int x, int y, int width, int height,
                 unsigned char* out, std::size_t outStride);

}  // namespace quillmark::platform
