// Canvases on cairo: state, transform, clip, rectangles and image drawing.

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/Drawing.h"
#include "platform/cairo/CairoHandles.h"
#include "platform/cairo/CairoColour.h"
#include "platform/cairo/CairoPrefilter.h"
#include "platform/common/HalvePixels.h"

namespace quillmark::platform {

namespace {

// The comparisons are negated so that a NaN width or height also counts as empty, just like zero
// and negative sizes.
bool IsEmpty(const DrawRect& rect) { return !(rect.width > 0.0) || !(rect.height > 0.0); }

cairo_filter_t FilterFor(Interpolation mode) {
    switch (mode) {
        case Interpolation::nearest: return CAIRO_FILTER_NEAREST;
        case Interpolation::bilinear: return CAIRO_FILTER_BILINEAR;
        case Interpolation::highQualityBilinear: return CAIRO_FILTER_GOOD;
    }
    // Reached only by a value outside the enumerators; it gets the same filter a new canvas starts
    // with.
    return CAIRO_FILTER_BILINEAR;
}

// Big pictures are first halved with a 2 × 2 box while they would still shrink at least
// twofold on the device, so cairo's convolution filter works on a picture near its final
// size. Straight from the full size it costs tens of milliseconds per card picture and
// hundreds per panel plate; small pictures are cheap and go to it directly.
// Takes over surface and returns the one to draw, with source moved into its coordinates.
cairo_surface_t* Prefilter(cairo_t* cr, cairo_surface_t* surface, const DrawRect& dest, DrawRect& source) {
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // The lengths of the transformed unit axes give the scale along each side whatever the
    // rotation. After a quarter turn xx is 0 and yx is 1, so deviceX is still dest.width.
    const double deviceX = std::hypot(ctm.xx, ctm.yx) * dest.width;
    const double deviceY = std::hypot(ctm.xy, ctm.yy) * dest.height;
    HalvingRegion region;
    DrawRect next = source;
    while (NextHalving(next, deviceX, deviceY, cairo_image_surface_get_width(surface),
                       cairo_image_surface_get_height(surface), region)) {
        cairo_surface_t* half = HalveRegion(surface, region.left, region.top, region.width, region.height);
        // A failed allocation ends the halving early. Because source is assigned only after a half
        // has been made, surface and source still belong together and the drawing goes on with the
        // larger picture.
        if (half == nullptr) break;
        // Drops only the reference handed in by the caller or the previous, now superseded half;
        // the image being drawn keeps its own.
        cairo_surface_destroy(surface);
        surface = half;
        source = next;
    }
    return surface;
}

// Needs non-empty rectangles: the matrix divides by the size of dest, and a source without extent
// would make it impossible to invert. DrawImage checks both before calling.
void DrawSurface(cairo_t* cr, cairo_surface_t* surface, const DrawRect& dest, const DrawRect& source,
                 cairo_filter_t filter) {
    cairo_surface_flush(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // The pattern matrix maps canvas coordinates to image pixels: dest onto source.
    cairo_matrix_t matrix;
    // Each later call is applied to a point before the earlier ones, so a point is first moved by
    // -dest, then scaled, then moved to source. With dest.x 10, dest.width 50, source.x 0 and
    // source.width 100, canvas x 35 becomes 25 and then image x 50.
    cairo_matrix_init_translate(&matrix, source.x, source.y);
    cairo_matrix_scale(&matrix, source.width / dest.width, source.height / dest.height);
    cairo_matrix_translate(&matrix, -dest.x, -dest.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, filter);
    // Edge pixels repeat outwards, so scaled edges keep their colour instead of fading.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    // Fill takes in whatever is in the current path, so anything left there has to go first.
    cairo_new_path(cr);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, dest.x, dest.y, dest.width, dest.height);
    cairo_fill(cr);
    // The context holds its own reference to the pattern as its current source, so only the local
    // one ends here.
    cairo_pattern_destroy(pattern);
}

// Takes over one reference to cr and, when it is not null, ownSurface. The save made here matches
// the single entry the interpolation stack starts with; DestroyCanvas counts on the two staying
// level.
CanvasPtr MakeCanvas(cairo_t* cr, cairo_surface_t* ownSurface) {
    auto* canvas = new Canvas;
    canvas->cr = cr;
    canvas->bitmap.surface = ownSurface;
    cairo_save(cr);  // DestroyCanvas unwinds to here, leaving a borrowed context as it was
    return CanvasPtr(canvas);
}

}  // namespace

CanvasPtr CreateCanvas(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports failure through an object in an error state and not through null, so the
    // status is tested and the failed object still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The context has its own reference to the surface; the one from the create call passes to the
    // canvas, so both are released in DestroyCanvas.
    return MakeCanvas(cr, surface);
}

CanvasPtr CanvasOnContext(cairo_t* cr) {
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    // The extra reference balances the cairo_destroy in DestroyCanvas, so the caller's context
    // lives on. Without a surface of its own, such a canvas has no CanvasImage.
    return MakeCanvas(cairo_reference(cr), nullptr);
}

void DestroyCanvas(Canvas* canvas) {
    if (canvas == nullptr) return;
    // There is one stack entry for the save in MakeCanvas and one for each open SaveState. Two
    // SaveState calls left open make the size 3, and three restores lead back to the state before
    // MakeCanvas.
    for (std::size_t level = 0; level < canvas->interpolation.size(); ++level) cairo_restore(canvas->cr);
    cairo_destroy(canvas->cr);
    if (canvas->bitmap.surface != nullptr) cairo_surface_destroy(canvas->bitmap.surface);
    delete canvas;
}

// The result points into the canvas and must not be used after the canvas is destroyed. Flushing
// finishes pending drawing, so code that reads the pixels directly sees it.
const Image* CanvasImage(const Canvas* canvas) {
    if (canvas == nullptr || canvas->bitmap.surface == nullptr) return nullptr;
    cairo_surface_flush(canvas->bitmap.surface);
    return &canvas->bitmap;
}

void SetCompositing(Canvas* canvas, Compositing mode) {
    if (canvas == nullptr) return;
    // The operator is part of cairo's state, so RestoreState also brings back the mode in force at
    // the matching SaveState.
    cairo_set_operator(canvas->cr, mode == Compositing::replace ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
}

void SetInterpolation(Canvas* canvas, Interpolation mode) {
    if (canvas == nullptr) return;
    // Only the innermost level changes; RestoreState uncovers the mode of the level below.
    canvas->interpolation.back() = mode;
}

// Replaces the pixels, alpha included, where blending would let a transparent colour change
// nothing. The current clip still limits the area, and the save and restore keep the caller's
// operator and source.
void ClearCanvas(Canvas* canvas, uint32_t argb) {
    if (canvas == nullptr) return;
    cairo_save(canvas->cr);
    cairo_set_operator(canvas->cr, CAIRO_OPERATOR_SOURCE);
    SetSourceColour(canvas->cr, argb);
    cairo_paint(canvas->cr);
    cairo_restore(canvas->cr);
}

void SaveState(Canvas* canvas) {
    if (canvas == nullptr) return;
    cairo_save(canvas->cr);
    // The new level starts with the mode in use, just as cairo_save copies the rest of the state.
    canvas->interpolation.push_back(canvas->interpolation.back());
}

void RestoreState(Canvas* canvas) {
    // The last entry belongs to the save in MakeCanvas. A RestoreState too many is ignored, since
    // popping that entry would leave the stack empty for the back() calls elsewhere.
    if (canvas == nullptr || canvas->interpolation.size() < 2) return;
    cairo_restore(canvas->cr);
    canvas->interpolation.pop_back();
}

void Translate(Canvas* canvas, double dx, double dy) {
    if (canvas != nullptr) cairo_translate(canvas->cr, dx, dy);
}

void Rotate(Canvas* canvas, double degrees) {
    // cairo expects radians. Positive angles turn the x axis towards the y axis, and the turn is
    // about the current origin, so a Translate before it chooses the pivot.
    if (canvas != nullptr) cairo_rotate(canvas->cr, degrees * (3.14159265358979323846 / 180.0));
}

void ClipToRect(Canvas* canvas, DrawRect rect) {
    if (canvas == nullptr) return;
    cairo_new_path(canvas->cr);
    // cairo accepts negative sizes and would clip to the mirrored rectangle. Setting both sides to
    // zero makes an empty clip instead, so nothing is drawn until the clip is restored or reset.
    cairo_rectangle(canvas->cr, rect.x, rect.y, IsEmpty(rect) ? 0.0 : rect.width, IsEmpty(rect) ? 0.0 : rect.height);
    cairo_clip(canvas->cr);
}

void ResetClip(Canvas* canvas) {
    // Removes every clip in force, including one that a borrowed context arrived with; restoring
    // the state brings that back.
    if (canvas != nullptr) cairo_reset_clip(canvas->cr);
}

void FillRect(Canvas* canvas, DrawRect rect, uint32_t argb) {
    if (canvas == nullptr || IsEmpty(rect)) return;
    cairo_new_path(canvas->cr);
    SetSourceColour(canvas->cr, argb);
    cairo_rectangle(canvas->cr, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(canvas->cr);
}

void StrokeRect(Canvas* canvas, DrawRect rect, double lineWidth, uint32_t argb) {
    if (canvas == nullptr || IsEmpty(rect) || !(lineWidth > 0.0)) return;
    // A border wider than half the rectangle fills it.
    if (2.0 * lineWidth >= rect.width || 2.0 * lineWidth >= rect.height) {
        FillRect(canvas, rect, argb);
        return;
    }
    // The stroke is centred on its path, so the path is moved inwards by half the line and the
    // border stays inside rect. For x 0, width 10 and lineWidth 2 the path runs from 1 to 9 and
    // the border covers 0 to 2 and 8 to 10.
    const double half = lineWidth / 2.0;
    cairo_new_path(canvas->cr);
    SetSourceColour(canvas->cr, argb);
    cairo_set_line_width(canvas->cr, lineWidth);
    // A borrowed context may carry another join, which would cut or round the corners.
    cairo_set_line_join(canvas->cr, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(canvas->cr, rect.x + half, rect.y + half, rect.width - lineWidth, rect.height - lineWidth);
    cairo_stroke(canvas->cr);
}

// For a missing image both sizes are 0, so the source is empty and the other overload returns
// without drawing.
void DrawImage(Canvas* canvas, const Image* image, DrawRect dest) {
    DrawImage(canvas, image, dest, DrawRect{0.0, 0.0, static_cast<double>(ImageWidth(image)),
                                            static_cast<double>(ImageHeight(image))});
}

void DrawImage(Canvas* canvas, const Image* image, DrawRect dest, DrawRect source) {
    if (canvas == nullptr || image == nullptr || image->surface == nullptr || IsEmpty(dest) || IsEmpty(source)) {
        return;
    }
    const Interpolation mode = canvas->interpolation.back();
    const cairo_filter_t filter = FilterFor(mode);
    // Prefilter may destroy the surface it is given, so it gets a reference of its own. The
    // destroy at the end then releases either this reference or the last half.
    cairo_surface_t* surface = cairo_surface_reference(image->surface);
    // What counts is the area of the source region, not of the whole image: a small cutout of a
    // big picture goes straight to the filter.
    if (mode == Interpolation::highQualityBilinear && source.width * source.height >= kPrefilteredPixels) {
        surface = Prefilter(canvas->cr, surface, dest, source);
    }
    DrawSurface(canvas->cr, surface, dest, source, filter);
    cairo_surface_destroy(surface);
}

}  // namespace quillmark::platform
