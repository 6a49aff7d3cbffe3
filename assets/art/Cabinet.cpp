#include "assets/art/Cabinet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/art/Draw.h"
#include "assets/art/Layout.h"
#include "assets/art/Materials.h"
#include "assets/art/Noise.h"

// A walnut case with a recessed bay for the two plates. Right of the front plate the bay's
// dark floor shows: the card reader stands there, with a chute above it through the top
// rail and a felt tray below it where a loaded card comes to rest. The front and lower
// plates cover most of the bay, so that part is left plain.

namespace quillmark::art {

namespace {

constexpr uint32_t kWoodSeed = 303;
constexpr double kBayMargin = 26;  // dark gap between the bay's lip and the plates
constexpr double kCornerRadius = 90;
const Rgba kBackdrop = Hex(0x0f0f0f);  // the panel's own clear colour, outside the case

struct Regions {
    Box bay, front, lower, slot, chute, tray;
};

Regions FindRegions() {
    Regions r{};
    r.front = PictureBox("pannello_frontale.png");
    r.lower = PictureBox("pannello sotto.PNG");
    r.slot = PictureBox("c_scheda.PNG");
    const double left = std::fmin(r.front.x, r.lower.x) - kBayMargin;
    const double top = r.front.y - kBayMargin;
    const double right = std::fmax(r.front.Right(), r.lower.Right()) + kBayMargin;
    const double bottom = r.lower.Bottom() + kBayMargin;
    r.bay = {left, top, right - left, bottom - top};
    const Box card = RestingCardBox();
    r.chute = {card.x - 24, -200, card.w + 48, top + 200 + 10};
    r.tray = {card.x - 56, r.slot.Bottom() - 20, card.w + 112, r.lower.y - r.slot.Bottom() + 60};
    return r;
}

bool Inside(const Box& b, double x, double y) { return x >= b.x && x < b.Right() && y >= b.y && y < b.Bottom(); }

// How much of a soft-edged shadow of box b, moved by (dx, dy), lies on (x, y): 0..1.
float ShadowOf(const Box& b, double dx, double dy, double soft, double x, double y) {
    auto ramp = [soft](double t) {
        t = t / (2 * soft) + 0.5;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return static_cast<float>(t * t * (3 - 2 * t));
    };
    return ramp(x - b.x - dx) * ramp(b.Right() + dx - x) * ramp(y - b.y - dy) * ramp(b.Bottom() + dy - y);
}

// Per-pixel surfaces: wood outside the bay, painted steel on the visible bay floor.
void ShadeSurfaces(Canvas& canvas, const Box& picture, const Regions& r) {
    const float width = static_cast<float>(canvas.width), height = static_cast<float>(canvas.height);
    const Rgb darkWood{0.15f, 0.078f, 0.04f};
    const Rgb lightWood{0.46f, 0.265f, 0.145f};
    const Rgb floor{0.125f, 0.128f, 0.132f};
    const uint32_t hidden = Opaque({0.05f, 0.05f, 0.05f});
    ParallelRows(canvas.height, [&](int begin, int end) {
        std::vector<float> tone(static_cast<size_t>(canvas.width));
        for (int py = begin; py < end; ++py) {
            uint32_t* row = canvas.Row(py);
            const double y = py + picture.y + 0.5;
            const float fy = static_cast<float>(py);
            // Wood only where it can show: beside the bay on rows that cross it.
            if (y >= r.bay.y && y < r.bay.Bottom()) {
                const int bayLeft = std::clamp(static_cast<int>(std::ceil(r.bay.x - picture.x - 0.5)), 0, canvas.width);
                const int bayRight =
                    std::clamp(static_cast<int>(std::ceil(r.bay.Right() - picture.x - 0.5)), 0, canvas.width);
                WoodGrainRow(py, 0, bayLeft, kWoodSeed, tone.data());
                WoodGrainRow(py, bayRight, canvas.width, kWoodSeed, tone.data() + bayRight);
            } else {
                WoodGrainRow(py, 0, canvas.width, kWoodSeed, tone.data());
            }
            for (int px = 0; px < canvas.width; ++px) {
                const double x = px + picture.x + 0.5;
                if (Inside(r.bay, x, y)) {
                    if (Inside(r.front, x, y) || Inside(r.lower, x, y) || Inside(r.slot, x, y)) {
                        row[px] = hidden;
                        continue;
                    }
                    const float m = Mottle(static_cast<float>(x), static_cast<float>(y), 77u);
                    const float light = 1.05f - 0.25f * static_cast<float>((y - r.bay.y) / r.bay.h);
                    // The plates stand a little proud of the floor and shade it down-right.
                    const float shadow =
                        std::fmax(ShadowOf(r.front, 12, 16, 14, x, y), ShadowOf(r.lower, 12, 16, 14, x, y));
                    row[px] = Opaque(Scale(floor, light * (1.0f + 0.12f * m) * (1.0f - 0.8f * shadow)));
                    continue;
                }
                // Light from the top left over the whole case, a little falloff to the corners.
                const float fx = static_cast<float>(px);
                const float light = 1.12f - 0.22f * (0.55f * fx / width + 0.45f * fy / height);
                row[px] = Opaque(Scale(Lerp(darkWood, lightWood, tone[static_cast<size_t>(px)]), light));
            }
        }
    });
}

// A band along one edge, fading from `edge` at the edge to nothing `depth` inside.
void EdgeBand(cairo_t* cr, double x0, double y0, double x1, double y1, double depth, bool vertical, bool fromStart,
              Rgba edge) {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    double ax, ay, bx, by;
    if (vertical) {
        ax = fromStart ? x0 : x1;
        bx = fromStart ? x0 + depth : x1 - depth;
        ay = by = 0;
    } else {
        ay = fromStart ? y0 : y1;
        by = fromStart ? y0 + depth : y1 - depth;
        ax = bx = 0;
    }
    FillWith(cr, LinearPattern(ax, ay, bx, by, {{0.0, edge}, {1.0, WithAlpha(edge, 0.0)}}));
}

// The case's rounded front edges and corners.
void CaseEdges(cairo_t* cr, const Box& c) {
    const double d = 70;
    EdgeBand(cr, c.x, c.y, c.x + d, c.Bottom(), d, true, true, Hex(0xffe0c0, 0.22));
    EdgeBand(cr, c.Right() - d, c.y, c.Right(), c.Bottom(), d, true, false, Hex(0x000000, 0.55));
    EdgeBand(cr, c.x, c.Bottom() - d, c.Right(), c.Bottom(), d, false, false, Hex(0x000000, 0.6));
    cairo_rectangle(cr, c.x, c.y, c.w, c.h);
    cairo_set_line_width(cr, 4);
    SetColour(cr, Hex(0x000000, 0.6));
    cairo_stroke(cr);
    // Outside the rounded corners the backdrop shows.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, c.x - 2, c.y - 2, c.w + 4, c.h + 4);
    RoundedRect(cr, c.x, c.y, c.w, c.h, kCornerRadius);
    SetColour(cr, kBackdrop);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The wood's rounded lip down into the bay: shaded on its top and left, lit opposite.
void RecessLip(cairo_t* cr, const Box& b, double w) {
    Chamfer(cr, b.x, b.y, b.Right(), b.Bottom(), w,
            {Hex(0x000000, 0.55), Hex(0x000000, 0.4), Hex(0xffd8b0, 0.22), Hex(0xffd8b0, 0.14)});
}

void Rail(cairo_t* cr, double x, double y0, double y1, double width) {
    cairo_rectangle(cr, x, y0, width, y1 - y0);
    FillWith(cr, LinearPattern(x, 0, x + width, 0,
                               {{0.0, Hex(0xf0f0ee)}, {0.4, Hex(0xa0a0a0)}, {1.0, Hex(0x3a3a3a)}}));
}

// The channel a card slides down on its way into the reader.
void Chute(cairo_t* cr, const Box& chute) {
    auto channel = [&](cairo_t* c) { cairo_rectangle(c, chute.x, chute.y, chute.w, chute.h); };
    channel(cr);
    FillWith(cr, LinearPattern(chute.x, 0, chute.Right(), 0,
                               {{0.0, Hex(0x060606)}, {0.5, Hex(0x141414)}, {1.0, Hex(0x1c1c1c)}}));
    InnerShadow(cr, channel, 14, 12, 0, Hex(0x000000, 0.9));
    Rail(cr, chute.x + 6, chute.y, chute.Bottom(), 14);
    Rail(cr, chute.Right() - 20, chute.y, chute.Bottom(), 14);
}

// The felt-lined tray under the reader where the card lies after loading.
void Tray(cairo_t* cr, const Box& tray) {
    auto well = [&](cairo_t* c) { RoundedRect(c, tray.x, tray.y, tray.w, tray.h, 30); };
    SoftShape(cr, well, 4, -3, -4, Hex(0xffffff, 0.08));
    well(cr);
    SetColour(cr, Hex(0x1b1d1c));
    cairo_fill(cr);
    InnerShadow(cr, well, 12, 8, 12, Hex(0x000000, 0.9));
    Rail(cr, tray.x + 18, tray.y + 30, tray.Bottom(), 12);
    Rail(cr, tray.Right() - 30, tray.y + 30, tray.Bottom(), 12);
}

}  // namespace

void DrawCabinet(Canvas& canvas) {
    const Box picture = PictureBox("mobile.PNG");
    const Regions r = FindRegions();
    ShadeSurfaces(canvas, picture, r);

    Cairo cr(canvas);
    cairo_translate(cr, -picture.x, -picture.y);

    Tray(cr, r.tray);
    SoftShape(cr, [&](cairo_t* c) { cairo_rectangle(c, r.slot.x, r.slot.y, r.slot.w, r.slot.h); }, 18, 18, 26,
              Hex(0x000000, 0.85));

    RecessLip(cr, r.bay, 22);
    Chute(cr, r.chute);
    CaseEdges(cr, picture);
}

}  // namespace quillmark::art
