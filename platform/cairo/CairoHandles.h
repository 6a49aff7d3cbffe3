#pragma once
// What the drawing handles of platform/Drawing.h are on cairo. Only platform code (this
// folder and platform/gtk) includes this header.

#include <cairo.h>

#include <vector>

#include "platform/Drawing.h"

namespace quillmark::platform {

struct Image {
    cairo_surface_t* surface = nullptr;  // CAIRO_FORMAT_ARGB32, owned
};

struct Canvas {
    cairo_t* cr = nullptr;  // owned
    Image bitmap;           // surface null for a canvas over someone else's context
    // cairo keeps the operator in its state but not the pattern filter, so the
    // interpolation is kept here, one entry per SaveState level.
    std::vector<Interpolation> interpolation{Interpolation::bilinear};
};

struct Icon {
    Image picture;
};

// A canvas drawing through an existing context (a window's, during its paint). The context
// is referenced, not taken over; its state is restored when the canvas is destroyed.
CanvasPtr CanvasOnContext(cairo_t* cr);

// An image that takes over an ARGB32 surface; null (and the surface released) when the
// surface is in error.
ImagePtr AdoptSurface(cairo_surface_t* surface);

}  // namespace quillmark::platform
