#pragma once
// Fast prefiltering for strong downscales: cairo's own high-quality filter convolves the
// full-size picture for every output pixel, which costs hundreds of milliseconds on the
// big panel plates. Halving first with a 2 × 2 box leaves it a small last step.

#include <cairo.h>

namespace quillmark::platform {

// A new ARGB32 surface holding the region (x, y, width, height) of source at half size,
// each pixel the rounded mean of a 2 × 2 block (edge pixels repeat for odd sizes).
// Null when the region is empty or the surface cannot be made.
cairo_surface_t* HalveRegion(cairo_surface_t* source, int x, int y, int width, int height);

}  // namespace quillmark::platform
