// Icons on cairo: a picture of exactly the requested size; the GTK side turns it into a
// window icon.

#include <cairo.h>

#include "platform/Drawing.h"
#include "platform/cairo/CairoHandles.h"

namespace quillmark::platform {

IconPtr MakeIcon(const void* pngBytes, std::size_t size, int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    ImagePtr decoded = DecodePng(pngBytes, size);
    if (decoded == nullptr) return nullptr;

    ImagePtr picture;
    // A picture that already has the requested size is passed on untouched, without resampling.
    if (ImageWidth(decoded.get()) == width && ImageHeight(decoded.get()) == height) {
        picture = std::move(decoded);
    } else {
        // The picture is stretched over the whole area, so its proportions change when they differ
        // from width to height.
        CanvasPtr canvas = CreateCanvas(width, height);
        if (canvas == nullptr) return nullptr;
        SetInterpolation(canvas.get(), Interpolation::highQualityBilinear);
        DrawImage(canvas.get(), decoded.get(),
                  DrawRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
        // CanvasImage only lends its surface. The added reference, which AdoptSurface takes over,
        // keeps the pixels alive when the canvas goes at the end of this block.
        picture = AdoptSurface(cairo_surface_reference(CanvasImage(canvas.get())->surface));
    }
    if (picture == nullptr) return nullptr;

    auto* icon = new Icon;
    icon->picture.surface = picture->surface;
    // Without this, picture would release the surface on return and leave the icon with a dangling
    // pointer.
    picture->surface = nullptr;  // now the icon's
    return IconPtr(icon);
}

void DestroyIcon(Icon* icon) {
    if (icon == nullptr) return;
    if (icon->picture.surface != nullptr) cairo_surface_destroy(icon->picture.surface);
    delete icon;
}

// The image still belongs to the icon and lives no longer than it does.
const Image* IconImage(const Icon* icon) {
    if (icon == nullptr || icon->picture.surface == nullptr) return nullptr;
    return &icon->picture;
}

}  // namespace quillmark::platform
