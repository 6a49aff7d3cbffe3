/*
 * Path builders, gradient fills and blurred masks that pictures are composed from. Colours and
 * stops become cairo patterns, and the fill and stroke helpers paint them and release them. Soft
 * shadows and inner shadows take a path as a callback because they replay it: once to measure it,
 * again to rasterise it into a temporary mask, and for inner shadows once more as a clip. The mask
 * is blurred in place and then used as a stencil for one flat colour. No state is kept here
 * between calls, but the helpers do change the source, line width and current path of the context
 * they get.
 */
#include "assets/art/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "assets/art/Canvas.h"

namespace quillmark::art {

// Alpha is interpolated along with the colour, and t is not clamped: 0 gives a, 1 gives b, and
// values outside that range extrapolate.
Rgba Mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, double alpha) { return {c.r, c.g, c.b, alpha}; }

void SetColour(cairo_t* cr, Rgba c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

namespace {
void AddStops(cairo_pattern_t* p, std::initializer_list<Stop> stops) {
    for (const Stop& s : stops) {
        cairo_pattern_add_color_stop_rgba(p, s.offset, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
    }
}
}  // namespace

cairo_pattern_t* LinearPattern(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    AddStops(p, stops);
    return p;
}

cairo_pattern_t* RadialPattern(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                               std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1);
    AddStops(p, stops);
    return p;
}

// Setting the source makes the context take its own reference, so destroying the pattern here
// drops only the caller's. The pattern must not be used again after this call.
void FillWith(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void FillPreserveWith(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
}

void StrokeWith(cairo_t* cr, cairo_pattern_t* pattern, double width) {
    cairo_set_source(cr, pattern);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_pattern_destroy(pattern);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Corners cannot exceed half the shorter side, or the arcs would overlap: a 10 x 40 box asked
    // for radius 8 gets 5.
    r = std::min({r, w / 2, h / 2});
    // Starting a sub-path stops cairo joining the first arc to an earlier current point. The
    // straight sides need no calls, since each arc is linked to the previous one by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Chamfer(cairo_t* cr, double x0, double y0, double x1, double y1, double w, const EdgeColours& c) {
    auto strip = [&](double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy, Rgba colour) {
        cairo_move_to(cr, ax, ay);
        cairo_line_to(cr, bx, by);
        cairo_line_to(cr, cx, cy);
        cairo_line_to(cr, dx, dy);
        cairo_close_path(cr);
        SetColour(cr, colour);
        cairo_fill(cr);
    };
    // Neighbouring strips share the diagonal from outer to inner corner, which forms the mitre.
    strip(x0, y0, x1, y0, x1 - w, y0 + w, x0 + w, y0 + w, c.top);
    strip(x0, y0, x0 + w, y0 + w, x0 + w, y1 - w, x0, y1, c.left);
    strip(x0, y1, x0 + w, y1 - w, x1 - w, y1 - w, x1, y1, c.bottom);
    strip(x1, y0, x1, y1, x1 - w, y1 - w, x1 - w, y0 + w, c.right);
}

void Circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void BlurMask(cairo_surface_t* mask, int radius) {
    if (radius < 1) return;
    // Direct pixel access needs pending drawing flushed first, and the surface marked dirty
    // afterwards so cairo notices the change.
    cairo_surface_flush(mask);
    const int w = cairo_image_surface_get_width(mask);
    const int h = cairo_image_surface_get_height(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int window = 2 * radius + 1;
    std::vector<unsigned char> line(static_cast<size_t>(std::max(w, h)));
    // One pass of a box filter over `n` samples `step` apart, edges treated as empty.
    auto pass = [&](unsigned char* start, int n, int step) {
        // The pass writes over its own input, so the originals are copied first; the running sum
        // still has to subtract samples already overwritten.
        for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = start[i * step];
        int sum = 0;
        // Preloads the samples ahead of index 0 except the furthest, which the first loop step
        // adds.
        for (int i = 0; i < std::min(radius, n); ++i) sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < n; ++i) {
            const int add = i + radius;
            const int drop = i - radius - 1;
            if (add < n) sum += line[static_cast<size_t>(add)];
            if (drop >= 0) sum -= line[static_cast<size_t>(drop)];
            // Dividing by the full window even at the ends makes borders fade. Adding half the
            // window rounds to nearest: with radius 2, a lone 255 becomes (255 + 2) / 5 = 51.
            start[i * step] = static_cast<unsigned char>((sum + window / 2) / window);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) pass(data + static_cast<ptrdiff_t>(y) * stride, w, 1);
        // Columns reuse the same pass by stepping one stride per sample.
        for (int x = 0; x < w; ++x) pass(data + x, h, stride);
    }
    cairo_surface_mark_dirty(mask);
}

namespace {

struct MaskBox {
    int x, y, w, h;
};

// Whole-pixel bounds of the path plus margin, at least 1 x 1. The current path is not part of
// cairo's saved state, so whatever path the caller had pending is discarded.
MaskBox PathBox(cairo_t* cr, const PathFn& path, int margin) {
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    double x0, y0, x1, y1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    cairo_restore(cr);
    const int left = static_cast<int>(std::floor(x0)) - margin;
    const int top = static_cast<int>(std::floor(y0)) - margin;
    const int right = static_cast<int>(std::ceil(x1)) + margin;
    const int bottom = static_cast<int>(std::ceil(y1)) + margin;
    return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

}  // namespace

void SoftShape(cairo_t* cr, const PathFn& path, double blur, double dx, double dy, Rgba colour) {
    const int radius = std::max(0, static_cast<int>(std::lround(blur)));
    // Each of the three blur rounds spreads coverage by radius pixels, so this margin keeps the
    // fringe from being cut off.
    const MaskBox box = PathBox(cr, path, 3 * radius + 2);
    Mask mask(box.w, box.h);
    {
        cairo_t* m = cairo_create(mask.surface);
        cairo_translate(m, -box.x, -box.y);
        path(m);
        cairo_set_source_rgba(m, 0, 0, 0, 1);
        cairo_fill(m);
        cairo_destroy(m);
    }
    BlurMask(mask.surface, radius);
    cairo_save(cr);
    SetColour(cr, colour);
    cairo_mask_surface(cr, mask.surface, box.x + dx, box.y + dy);
    cairo_restore(cr);
}

void InnerShadow(cairo_t* cr, const PathFn& path, double blur, double dx, double dy, Rgba colour) {
    const int radius = std::max(0, static_cast<int>(std::lround(blur)));
    // The offset counts here because the shifted mask must still cover the whole shape, with its
    // faded border kept outside. Blur 4 with offset (3, 4) gives 12 + 2 + 4 = 18.
    const int margin = 3 * radius + 2 + static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    const MaskBox box = PathBox(cr, path, margin);
    Mask mask(box.w, box.h);
    {
        // Everything outside the shape, blurred, then seen through the shape.
        cairo_t* m = cairo_create(mask.surface);
        cairo_set_source_rgba(m, 0, 0, 0, 1);
        cairo_paint(m);
        cairo_translate(m, -box.x, -box.y);
        path(m);
        // Clearing punches the shape out of the solid mask, so the later blur bleeds inward across
        // its edge.
        cairo_set_operator(m, CAIRO_OPERATOR_CLEAR);
        cairo_fill(m);
        cairo_destroy(m);
    }
    BlurMask(mask.surface, radius);
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_clip(cr);
    SetColour(cr, colour);
    cairo_mask_surface(cr, mask.surface, box.x + dx, box.y + dy);
    cairo_restore(cr);
}

void Screw(cairo_t* cr, double cx, double cy, double r, double angle) {
    // The shadow comes before the rotation below, since its path must be in untransformed
    // coordinates.
    SoftShape(cr, [&](cairo_t* c) { Circle(c, cx, cy, r); }, r * 0.25, r * 0.12, r * 0.18, Hex(0x000000, 0.55));
    Circle(cr, cx, cy, r);
    FillWith(cr, LinearPattern(cx - r, cy - r, cx + r, cy + r,
                               {{0.0, Hex(0xf4f4f2)}, {0.45, Hex(0xb8b8b6)}, {1.0, Hex(0x5a5a58)}}));
    Circle(cr, cx, cy, r * 0.82);
    FillWith(cr, RadialPattern(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r * 0.85,
                               {{0.0, Hex(0xffffff)}, {0.5, Hex(0xc4c4c2)}, {1.0, Hex(0x8a8a88)}}));
    // The slot: a dark groove with a lit lower lip.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_rectangle(cr, -r * 0.78, -r * 0.13, r * 1.56, r * 0.26);
    SetColour(cr, Hex(0x2a2a28));
    cairo_fill(cr);
    // The lip ends at 0.13 r, flush with the groove's lower edge, and turns with the slot.
    cairo_rectangle(cr, -r * 0.74, r * 0.06, r * 1.48, r * 0.07);
    SetColour(cr, Hex(0xe8e8e6, 0.6));
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace quillmark::art
