/*
 * Ties cairo's surfaces and contexts to the lifetime of objects, and keeps cairo in step with
 * pixels that are also written directly.
 */
#include "assets/art/Canvas.h"

namespace quillmark::art {

// The surface draws into the vector's own memory, so pixels must never be resized.
Canvas::Canvas(int w, int h)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0u),
      surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                  CAIRO_FORMAT_ARGB32, w, h, w * 4)) {}

// Runs before the vector frees that memory.
Canvas::~Canvas() { cairo_surface_destroy(surface); }

Cairo::Cairo(Canvas& canvas) : cr(cairo_create(canvas.surface)), surface(canvas.surface) {
    // Pixels may have been written directly since the last context.
    cairo_surface_mark_dirty(surface);
}

Cairo::~Cairo() {
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

Mask::Mask(int w, int h) : width(w), height(h), surface(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h)) {}

Mask::~Mask() { cairo_surface_destroy(surface); }

}  // namespace quillmark::art
