#pragma once
// ARGB colours of the drawing API as cairo sources.

#include <cairo.h>

#include <cstdint>

namespace quillmark::platform {

inline void SetSourceColour(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
}

}  // namespace quillmark::platform
