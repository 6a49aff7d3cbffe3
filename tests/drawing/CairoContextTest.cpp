// A canvas over a context the platform owns (a window's paint context on GTK): drawing
// reaches the context's target, and the context is handed back as it was given.

#include <gtest/gtest.h>

#include <cairo.h>

#include "platform/cairo/CairoHandles.h"

namespace quillmark {
namespace {

TEST(CanvasOnContext, DrawsThroughAndLeavesTheContextAsItWas) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    {
        platform::CanvasPtr canvas = platform::CanvasOnContext(cr);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(platform::CanvasImage(canvas.get()), nullptr) << "not a bitmap of its own";
        platform::SetCompositing(canvas.get(), platform::Compositing::replace);
        platform::Translate(canvas.get(), 8, 8);
        platform::ClipToRect(canvas.get(), {0, 0, 4, 4});
        platform::SaveState(canvas.get());  // left open on purpose
        platform::FillRect(canvas.get(), {0, 0, 8, 8}, 0xFFFF0000u);
    }
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
    double x = 0, y = 0;
    cairo_user_to_device(cr, &x, &y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    cairo_surface_flush(surface);
    const auto pixel = [&](int px, int py) {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                 py * cairo_image_surface_get_stride(surface))[px];
    };
    EXPECT_EQ(pixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(pixel(13, 13), 0u) << "clipped";
    EXPECT_EQ(pixel(2, 2), 0u);

    cairo_destroy(cr);  // the canvas only held a reference
    cairo_surface_destroy(surface);
    EXPECT_EQ(platform::CanvasOnContext(nullptr), nullptr);
}

}  // namespace
}  // namespace quillmark
