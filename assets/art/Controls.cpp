#include "assets/art/Controls.h"

#include <cmath>

#include "assets/art/Draw.h"
#include "assets/art/Noise.h"
#include "assets/art/Palette.h"

// Light comes from the top left throughout: lit faces and rims up-left, shadows down-right.

namespace quillmark::art {

namespace {

constexpr double kDegree = M_PI / 180.0;

// A specular highlight: a soft white ellipse inside the current clip.
void Gloss(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    Circle(cr, 0, 0, 1);
    FillWith(cr, RadialPattern(0, 0, 0, 0, 0, 1, {{0.0, Hex(0xffffff, alpha)}, {1.0, Hex(0xffffff, 0.0)}}));
    cairo_restore(cr);
}

// A thin rim catching the light along the top-left half of a shape's edge.
void LitRim(cairo_t* cr, const PathFn& path, double x0, double y0, double x1, double y1, double width,
            double alpha) {
    cairo_new_path(cr);
    path(cr);
    StrokeWith(cr,
               LinearPattern(x0, y0, x1, y1,
                             {{0.0, Hex(0xffffff, alpha)}, {0.45, Hex(0xffffff, 0.0)}, {0.6, Hex(0x000000, 0.0)},
                              {1.0, Hex(0x000000, alpha * 0.8)}}),
               width);
}

}  // namespace

void DrawStepKey(Canvas& canvas, bool lit) {
    Cairo cr(canvas);
    // The cap sits a little up-left of centre so the shadow has room.
    const double x = 19, y = 18, w = 136, h = 142;
    const double cx = x + w / 2, cy = y + h / 2;
    auto collar = [&](cairo_t* c) { RoundedRect(c, x - 6, y - 6, w + 12, h + 12, 20); };
    auto cap = [&](cairo_t* c) { RoundedRect(c, x, y, w, h, 16); };
    const double inset = 10;
    auto face = [&](cairo_t* c) { RoundedRect(c, x + inset, y + inset, w - 2 * inset, h - 2 * inset, 10); };

    SoftShape(cr, collar, 8, 5, 8, Hex(0x000000, 0.62));
    if (lit) SoftShape(cr, collar, 12, 0, 2, WithAlpha(palette::kKeyGlow, 0.75));

    // Black collar round the key, its rim lit at the top left.
    collar(cr);
    FillWith(cr, LinearPattern(x, y, x + w, y + h, {{0.0, Hex(0x2c2b2a)}, {1.0, Hex(0x050505)}}));
    LitRim(cr, collar, x, y, x + w, y + h, 2.0, 0.45);

    // Side walls of the cap.
    cap(cr);
    if (lit) {
        FillWith(cr, LinearPattern(x, y, x + w, y + h,
                                   {{0.0, Hex(0xffc98a)}, {0.5, Hex(0xf0701c)}, {1.0, Hex(0x9a3208)}}));
    } else {
        FillWith(cr, LinearPattern(x, y, x + w, y + h,
                                   {{0.0, Hex(0x77716b)}, {0.5, Hex(0x3e3a37)}, {1.0, Hex(0x1a1817)}}));
    }

    // Top face, slightly dished: darker under its upper rim.
    face(cr);
    if (lit) {
        FillWith(cr, RadialPattern(cx, cy + 6, 4, cx, cy + 6, 74,
                                   {{0.0, Hex(0xfff4d0)}, {0.35, Hex(0xffc25a)}, {0.8, Hex(0xff8a22)},
                                    {1.0, Hex(0xf06614)}}));
    } else {
        FillWith(cr, LinearPattern(0, y + inset, 0, y + h - inset,
                                   {{0.0, Hex(0x34302e)}, {1.0, Hex(0x4c4744)}}));
    }
    InnerShadow(cr, face, 4, 3, 4, Hex(lit ? 0x7a2000 : 0x000000, lit ? 0.35 : 0.5));

    cairo_save(cr);
    face(cr);
    cairo_clip(cr);
    // Gloss on the upper half of the face, brightest at the top-left.
    const double glossHeight = (h - 2 * inset) * 0.42;
    RoundedRect(cr, x + inset + 4, y + inset + 3, w - 2 * inset - 8, glossHeight, 8);
    FillWith(cr, LinearPattern(0, y + inset + 3, 0, y + inset + 3 + glossHeight,
                               {{0.0, Hex(0xffffff, lit ? 0.42 : 0.18)}, {1.0, Hex(0xffffff, 0.0)}}));
    cairo_restore(cr);
    LitRim(cr, cap, x, y, x + w, y + h, 2.5, lit ? 0.6 : 0.4);
}

void DrawSwitch(Canvas& canvas, bool lit) {
    Cairo cr(canvas);
    const double cx = 69, cy = 68;
    const double bezel = 56, cap = 41;
    auto ring = [&](cairo_t* c) { Circle(c, cx, cy, bezel); };
    auto lens = [&](cairo_t* c) { Circle(c, cx, cy, cap); };

    SoftShape(cr, ring, 6, 4, 6, Hex(0x000000, 0.6));
    if (lit) SoftShape(cr, ring, 10, 0, 1, WithAlpha(palette::kSwitchGlow, 0.7));

    // Chrome bezel with a concave chamfer toward the cap.
    ring(cr);
    FillWith(cr, LinearPattern(cx - bezel, cy - bezel, cx + bezel, cy + bezel,
                               {{0.0, Hex(0xfbfbfa)}, {0.4, Hex(0xb9b9b7)}, {0.7, Hex(0x6e6e6c)},
                                {1.0, Hex(0x3a3a38)}}));
    Circle(cr, cx, cy, bezel - 7);
    FillWith(cr, LinearPattern(cx - bezel, cy - bezel, cx + bezel, cy + bezel,
                               {{0.0, Hex(0x4a4a48)}, {0.5, Hex(0x8a8a88)}, {1.0, Hex(0xe6e6e4)}}));
    LitRim(cr, ring, cx - bezel, cy - bezel, cx + bezel, cy + bezel, 1.5, 0.5);

    lens(cr);
    if (lit) {
        FillWith(cr, RadialPattern(cx - 6, cy - 6, 2, cx, cy, cap,
                                   {{0.0, Hex(0xfffdf0)}, {0.35, Hex(0xffec9a)}, {0.8, Hex(0xffc633)},
                                    {1.0, Hex(0xe89a10)}}));
    } else {
        FillWith(cr, RadialPattern(cx - 8, cy - 10, 2, cx, cy, cap,
                                   {{0.0, Hex(0x6a604e)}, {0.5, Hex(0x3c362c)}, {1.0, Hex(0x1c1914)}}));
    }
    // The cap sits in the bezel: its top-left edge in the bezel's shade.
    InnerShadow(cr, lens, 3, 2, 3, Hex(lit ? 0x804000 : 0x000000, lit ? 0.4 : 0.6));
    cairo_save(cr);
    lens(cr);
    cairo_clip(cr);
    Gloss(cr, cx - 12, cy - 18, 26, 14, lit ? 0.55 : 0.3);
    cairo_restore(cr);
}

void DrawPowerSwitch(Canvas& canvas, bool on) {
    Cairo cr(canvas);
    const double bx = 12, by = 12, bw = 134, bh = 340;
    const double rx = 28, ry = 30, rw = 102, rh = 304;
    const double pivot = ry + rh / 2;
    auto bezel = [&](cairo_t* c) { RoundedRect(c, bx, by, bw, bh, 18); };
    auto cavity = [&](cairo_t* c) { RoundedRect(c, rx - 5, ry - 5, rw + 10, rh + 10, 11); };
    auto rocker = [&](cairo_t* c) { RoundedRect(c, rx, ry, rw, rh, 8); };

    SoftShape(cr, bezel, 8, 4, 7, Hex(0x000000, 0.62));
    bezel(cr);
    FillWith(cr, LinearPattern(bx, by, bx + bw, by + bh, {{0.0, Hex(0x3a3a3a)}, {1.0, Hex(0x0a0a0a)}}));
    LitRim(cr, bezel, bx, by, bx + bw, by + bh, 2.0, 0.4);
    cavity(cr);
    SetColour(cr, Hex(0x030303));
    cairo_fill(cr);

    // Red translucent rocker; the half that is pressed in lies in shade. On: the top ("I")
    // is pressed and the lamp behind it burns.
    const Rgba bright = on ? Hex(0xff6a4a) : Hex(0x5a1a14);
    const Rgba mid = on ? Hex(0xf02a14) : Hex(0x3a0c08);
    const Rgba shade = on ? Hex(0xc81c0c) : Hex(0x1e0504);
    cairo_save(cr);
    rocker(cr);
    cairo_clip(cr);
    // Raised half: lit near the pivot ridge, falling off toward its end.
    const double raisedTop = on ? pivot : ry;
    const double raisedBottom = on ? ry + rh : pivot;
    cairo_rectangle(cr, rx, raisedTop, rw, raisedBottom - raisedTop);
    FillWith(cr, LinearPattern(0, on ? raisedTop : raisedBottom, 0, on ? raisedBottom : raisedTop,
                               {{0.0, bright}, {0.35, mid}, {1.0, Mix(mid, shade, 0.4)}}));
    const double pressedTop = on ? ry : pivot;
    const double pressedBottom = on ? pivot : ry + rh;
    cairo_rectangle(cr, rx, pressedTop, rw, pressedBottom - pressedTop);
    FillWith(cr, LinearPattern(0, pressedTop, 0, pressedBottom, {{0.0, shade}, {1.0, Mix(shade, mid, 0.5)}}));
    if (on) {
        // The lamp behind the rocker lights both halves from the middle.
        cairo_rectangle(cr, rx, ry, rw, rh);
        FillWith(cr, RadialPattern(rx + rw / 2, pivot, 0, rx + rw / 2, pivot, 170,
                                   {{0.0, Hex(0xffd8b0, 0.6)}, {0.5, Hex(0xff7050, 0.25)}, {1.0, Hex(0xff4030, 0.0)}}));
    }
    // The raised half's edge throws a shadow across the pressed one.
    cairo_rectangle(cr, rx, on ? pivot - 26 : pivot, rw, 26);
    FillWith(cr, LinearPattern(0, on ? pivot : pivot, 0, on ? pivot - 26 : pivot + 26,
                               {{0.0, Hex(0x000000, 0.55)}, {1.0, Hex(0x000000, 0.0)}}));
    // Sides of the rocker darker than its middle: a gently rounded face.
    cairo_rectangle(cr, rx, ry, rw, rh);
    FillWith(cr, LinearPattern(rx, 0, rx + rw, 0,
                               {{0.0, Hex(0xffffff, 0.16)}, {0.25, Hex(0xffffff, 0.0)}, {0.75, Hex(0x000000, 0.0)},
                                {1.0, Hex(0x000000, 0.35)}}));
    // Printed marks: a bar on the top half, a ring on the bottom half.
    SetColour(cr, Hex(0xfff4ea, on ? 0.92 : 0.6));
    cairo_rectangle(cr, rx + rw / 2 - 6, ry + 44, 12, 62);
    cairo_fill(cr);
    cairo_set_line_width(cr, 11);
    cairo_new_path(cr);
    cairo_arc(cr, rx + rw / 2, ry + rh - 76, 25, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_restore(cr);

    InnerShadow(cr, rocker, 4, 2, 4, Hex(0x000000, 0.6));
    cairo_save(cr);
    rocker(cr);
    cairo_clip(cr);
    Gloss(cr, rx + rw * 0.35, on ? pivot + 40 : ry + 40, 40, 26, on ? 0.5 : 0.25);
    cairo_restore(cr);
}

void DrawBeatLamp(Canvas& canvas, bool lit) {
    Cairo cr(canvas);
    const double cx = 81, cy = 80;
    const double bezel = 64, lens = 50;
    auto ring = [&](cairo_t* c) { Circle(c, cx, cy, bezel); };
    auto glass = [&](cairo_t* c) { Circle(c, cx, cy, lens); };

    SoftShape(cr, ring, 6, 4, 6, Hex(0x000000, 0.6));
    if (lit) SoftShape(cr, ring, 12, 0, 0, palette::kLampGlow);

    // Knurled chrome bezel.
    ring(cr);
    FillWith(cr, LinearPattern(cx - bezel, cy - bezel, cx + bezel, cy + bezel,
                               {{0.0, Hex(0xf4f4f2)}, {0.45, Hex(0xa8a8a6)}, {1.0, Hex(0x3c3c3a)}}));
    cairo_set_line_width(cr, 2.0);
    for (int i = 0; i < 90; ++i) {
        const double a = i * 4.0 * kDegree;
        cairo_move_to(cr, cx + std::cos(a) * (bezel - 7), cy + std::sin(a) * (bezel - 7));
        cairo_line_to(cr, cx + std::cos(a) * (bezel - 1), cy + std::sin(a) * (bezel - 1));
    }
    SetColour(cr, Hex(0x202020, 0.45));
    cairo_stroke(cr);
    Circle(cr, cx, cy, bezel - 8);
    FillWith(cr, LinearPattern(cx - bezel, cy - bezel, cx + bezel, cy + bezel,
                               {{0.0, Hex(0x5a5a58)}, {0.5, Hex(0x9c9c9a)}, {1.0, Hex(0xf0f0ee)}}));
    if (lit) {
        // Light from the lens spills over the inner chamfer.
        Circle(cr, cx, cy, bezel - 8);
        FillWith(cr, RadialPattern(cx, cy, lens, cx, cy, bezel - 8,
                                   {{0.0, Hex(0xff8040, 0.7)}, {1.0, Hex(0xff6030, 0.1)}}));
    }

    glass(cr);
    if (lit) {
        FillWith(cr, RadialPattern(cx - 4, cy - 5, 1, cx, cy, lens,
                                   {{0.0, Hex(0xfffbe8)}, {0.25, Hex(0xffd890)}, {0.6, Hex(0xff6a30)},
                                    {1.0, Hex(0xc02008)}}));
    } else {
        FillWith(cr, RadialPattern(cx - 8, cy - 10, 1, cx, cy, lens,
                                   {{0.0, Hex(0x7a1a10)}, {0.5, Hex(0x460a06)}, {1.0, Hex(0x1c0302)}}));
    }
    // Cut facets of the jewel: wedges alternately catching and losing light.
    cairo_save(cr);
    glass(cr);
    cairo_clip(cr);
    for (int i = 0; i < 12; ++i) {
        const double a0 = (i * 30.0 - 90.0) * kDegree;
        const double a1 = a0 + 30.0 * kDegree;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, lens, a0, a1);
        cairo_close_path(cr);
        const bool towardLight = std::cos(a0 + 15.0 * kDegree + 135.0 * kDegree) > 0;
        SetColour(cr, towardLight ? Hex(0xffffff, lit ? 0.12 : 0.07) : Hex(0x000000, lit ? 0.08 : 0.18));
        cairo_fill(cr);
    }
    Gloss(cr, cx - 14, cy - 18, 20, 12, lit ? 0.7 : 0.45);
    cairo_restore(cr);
    InnerShadow(cr, glass, 3, 2, 3, Hex(0x000000, 0.55));
}

void DrawKnob(Canvas& canvas) {
    // The knob turns about its centre, so its shading is the same at every angle: only the
    // pointer marks and the knurl break the symmetry. The static shadow it casts is printed
    // on the lower plate.
    const double c = 142.0;
    const double skirt = 126, chamfer = 110, cap = 100;
    {
        Cairo cr(canvas);
        // Nothing beyond the circle a turn sweeps, not even the shadow's fringe.
        Circle(cr, c, c, c - 0.5);
        cairo_clip(cr);
        SoftShape(cr, [&](cairo_t* k) { Circle(k, c, c, skirt + 2); }, 4, 0, 0, Hex(0x000000, 0.6));
        Circle(cr, c, c, skirt);
        FillWith(cr, RadialPattern(c, c, chamfer, c, c, skirt,
                                   {{0.0, Hex(0x2e2e2e)}, {0.6, Hex(0x1c1c1c)}, {1.0, Hex(0x0c0c0c)}}));
        // Knurled grip: raised ribs, each with a lit and a shaded flank.
        for (int i = 0; i < 60; ++i) {
            const double a = i * 6.0 * kDegree;
            for (int flank = 0; flank < 2; ++flank) {
                const double a0 = a + (flank == 0 ? 0.0 : 1.6) * kDegree;
                const double a1 = a0 + 1.6 * kDegree;
                cairo_new_path(cr);
                cairo_arc(cr, c, c, skirt - 1, a0, a1);
                cairo_arc_negative(cr, c, c, chamfer + 3, a1, a0);
                cairo_close_path(cr);
                SetColour(cr, flank == 0 ? Hex(0x5a5a5a, 0.55) : Hex(0x000000, 0.5));
                cairo_fill(cr);
            }
        }
        Circle(cr, c, c, chamfer);
        FillWith(cr, RadialPattern(c, c, cap, c, c, chamfer,
                                   {{0.0, Hex(0x6a6a6a)}, {0.5, Hex(0x3a3a3a)}, {1.0, Hex(0x1a1a1a)}}));
    }
    // Spun aluminium cap: fine concentric turning marks, computed per pixel from the radius.
    for (int y = 0; y < canvas.height; ++y) {
        uint32_t* row = canvas.Row(y);
        for (int x = 0; x < canvas.width; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > cap + 1.0) continue;
            const float rings = 0.55f * ValueNoise1(static_cast<float>(r * 0.9), 7u) +
                                0.45f * ValueNoise1(static_cast<float>(r * 0.23), 8u);
            const float falloff = static_cast<float>(1.0 - 0.18 * (r / cap) * (r / cap));
            const float v = (0.80f + 0.05f * rings) * falloff;
            const float coverage = static_cast<float>(std::fmin(1.0, cap + 1.0 - r));
            const uint32_t cover = PackArgb(v, v, v * 1.01f, 1.0f);
            // Blend over what is there by the edge coverage.
            const uint32_t old = row[x];
            auto ch = [&](int shift) {
                const float a = static_cast<float>((cover >> shift) & 0xff);
                const float b = static_cast<float>((old >> shift) & 0xff);
                return static_cast<uint32_t>(a * coverage + b * (1.0f - coverage) + 0.5f) << shift;
            };
            row[x] = ch(24) | ch(16) | ch(8) | ch(0);
        }
    }
    Cairo cr(canvas);
    Circle(cr, c, c, cap);
    cairo_set_line_width(cr, 3);
    SetColour(cr, Hex(0x3a3a3a, 0.8));
    cairo_stroke(cr);
    Circle(cr, c, c, cap - 3);
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(0xffffff, 0.45));
    cairo_stroke(cr);
    Circle(cr, c, c, 10);
    FillWith(cr, RadialPattern(c, c, 0, c, c, 10, {{0.0, Hex(0x9a9a9a)}, {1.0, Hex(0xc8c8c8)}}));

    // Pointer: an orange line engraved into the cap and a white tick on the skirt.
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_rotate(cr, kKnobRestAngle * kDegree);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 0, -26);
    cairo_line_to(cr, 0, -(cap - 10));
    cairo_set_line_width(cr, 19);
    SetColour(cr, Hex(0x2a1a12, 0.7));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 14);
    SetColour(cr, Hex(0xf0561c));
    cairo_stroke(cr);
    cairo_move_to(cr, 0, -(chamfer + 1));
    cairo_line_to(cr, 0, -(skirt - 2));
    cairo_set_line_width(cr, 9);
    SetColour(cr, Hex(0xf4f0e6));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DrawFaderCap(Canvas& canvas) {
    Cairo cr(canvas);
    const double x = 4, y = 3, w = 51, h = 151;
    auto body = [&](cairo_t* c) { RoundedRect(c, x, y, w, h, 7); };
    SoftShape(cr, body, 2, 2, 3, Hex(0x000000, 0.6));
    // A rounded top seen from above: lit on its left flank, dark on its right.
    body(cr);
    FillWith(cr, LinearPattern(x, 0, x + w, 0,
                               {{0.0, Hex(0x8a8a88)}, {0.2, Hex(0x4a4a48)}, {0.6, Hex(0x262625)},
                                {1.0, Hex(0x0c0c0c)}}));
    // Grip ribs across the cap above and below the middle.
    for (int band = 0; band < 2; ++band) {
        const double top = band == 0 ? y + 12 : y + h - 58;
        for (int i = 0; i < 6; ++i) {
            const double ry = top + i * 8;
            cairo_rectangle(cr, x + 4, ry, w - 8, 3);
            SetColour(cr, Hex(0x000000, 0.55));
            cairo_fill(cr);
            cairo_rectangle(cr, x + 4, ry + 3, w - 8, 1.5);
            SetColour(cr, Hex(0xffffff, 0.22));
            cairo_fill(cr);
        }
    }
    // White index line along the cap.
    cairo_rectangle(cr, x + w / 2 - 3, y + 6, 6, h - 12);
    SetColour(cr, Hex(0xf6f2e8));
    cairo_fill(cr);
    cairo_rectangle(cr, x + w / 2 + 3, y + 6, 1.5, h - 12);
    SetColour(cr, Hex(0x000000, 0.4));
    cairo_fill(cr);
    LitRim(cr, body, x, y, x + w, y + h, 2.0, 0.5);
}

void DrawHole(Canvas& canvas) {
    Cairo cr(canvas);
    auto hole = [&](cairo_t* c) { RoundedRect(c, 5, 5, 46, 46, 7); };
    // Through the punched hole the dark tray shows; the cut paper edge catches the light
    // at the bottom right and shades the top left.
    hole(cr);
    SetColour(cr, Hex(0x16120f));
    cairo_fill(cr);
    InnerShadow(cr, hole, 3, 2, 3, Hex(0x000000, 0.7));
    cairo_save(cr);
    hole(cr);
    cairo_clip(cr);
    hole(cr);
    StrokeWith(cr,
               LinearPattern(5, 5, 51, 51,
                             {{0.0, Hex(0x000000, 0.0)}, {0.6, Hex(0x000000, 0.0)}, {1.0, Hex(0xd8c8a8, 0.7)}}),
               4);
    cairo_restore(cr);
}

}  // namespace quillmark::art
