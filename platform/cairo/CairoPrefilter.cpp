/*
 * Makes the half-size ARGB32 surface for one prefilter step, leaving the averaging itself to
 * HalvePixels.
 */
#include "platform/cairo/CairoPrefilter.h"

#include "platform/common/HalvePixels.h"

namespace quillmark::platform {

cairo_surface_t* HalveRegion(cairo_surface_t* source, int x, int y, int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    // Odd sizes round up, so a 5 × 4 region gives 3 × 2.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (width + 1) / 2, (height + 1) / 2);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return nullptr;
    }
    // Pixels are accessed directly from here on: pending drawing must land in source first, and
    // cairo must be told afterwards that out has changed.
    cairo_surface_flush(source);
    HalvePixels(cairo_image_surface_get_data(source), cairo_image_surface_get_stride(source), x, y, width, height,
                cairo_image_surface_get_data(out), cairo_image_surface_get_stride(out));
    cairo_surface_mark_dirty(out);
    return out;
}

}  // namespace quillmark::platform
