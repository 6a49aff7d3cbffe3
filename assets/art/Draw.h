#pragma once
// Small cairo helpers shared by all pictures: colours, paths, gradients, soft shadows.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace quillmark::art {

struct Rgba {
    double r, g, b, a;
};

// 0xRRGGBB with an alpha.
constexpr Rgba Hex(uint32_t rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

Rgba Mix(Rgba a, Rgba b, double t);
Rgba WithAlpha(Rgba c, double alpha);

void SetColour(cairo_t* cr, Rgba c);

struct Stop {
    double offset;
    Rgba colour;
};

// Patterns are owned by the caller (cairo_pattern_destroy), or use the Fill helpers.
cairo_pattern_t* LinearPattern(double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
cairo_pattern_t* RadialPattern(double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                               std::initializer_list<Stop> stops);

// Fills (and clears) the current path with a pattern, which is consumed.
void FillWith(cairo_t* cr, cairo_pattern_t* pattern);
void FillPreserveWith(cairo_t* cr, cairo_pattern_t* pattern);
void StrokeWith(cairo_t* cr, cairo_pattern_t* pattern, double width);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Four strips of width w just inside a rectangle's edges, mitred at the corners, each in its
// own colour: a raised edge is light top and left, a recess the other way round.
struct EdgeColours {
    Rgba top, left, bottom, right;
};
void Chamfer(cairo_t* cr, double x0, double y0, double x1, double y1, double w, const EdgeColours& colours);
void Circle(cairo_t* cr, double cx, double cy, double r);

using PathFn = std::function<void(cairo_t*)>;

// A blurred copy of a shape, offset by (dx, dy), painted in a colour: shadows and glows.
// The path is in device coordinates (no transform on cr).
void SoftShape(cairo_t* cr, const PathFn& path, double blur, double dx, double dy, Rgba colour);

// Light falling on the inside of a hole: the shape's inner edge darkened where it faces the
// light (top left) and brightened opposite, blurred by `blur`.
void InnerShadow(cairo_t* cr, const PathFn& path, double blur, double dx, double dy, Rgba colour);

// Three box passes over an A8 surface, close to a Gaussian of sigma about radius / 1.7.
void BlurMask(cairo_surface_t* mask, int radius);

// A round screw head with a slot at `angle` radians, lit from the top left.
void Screw(cairo_t* cr, double cx, double cy, double r, double angle);

}  // namespace quillmark::art
