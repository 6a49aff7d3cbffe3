/*
 * Draws the shared fittings of a plate with cairo. The printing functions build a path and hand it
 * to FillInk, which fills it twice, first as a shifted edge and then in the ink colour. A cairo
 * context has one current path, so PrintCentred empties it before adding text, and FillInk leaves
 * it empty for the next shape.
 */
#include "assets/art/PlateParts.h"

#include "assets/art/Noise.h"

namespace quillmark::art {

void PlateBevel(cairo_t* cr, const Box& p, double w, double strength) {
    Chamfer(cr, p.x, p.y, p.Right(), p.Bottom(), w,
            {Hex(0xffffff, 0.55 * strength), Hex(0xffffff, 0.3 * strength), Hex(0x000000, 0.5 * strength),
             Hex(0x000000, 0.35 * strength)});
    // A dark hairline where the plate meets the cabinet.
    cairo_rectangle(cr, p.x + 1, p.y + 1, p.w - 2, p.h - 2);
    // A stroke is centred on its path, so with the 1 pixel inset its outer edge falls on the
    // plate's edge.
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(0x000000, 0.5));
    cairo_stroke(cr);
}

void CornerScrews(cairo_t* cr, const Box& p, double inset, double radius, uint64_t seed) {
    // The angles are drawn in loop order, top row first, so changing the order would give the
    // screws other angles for the same seed.
    SplitMix random{seed};
    const double xs[2] = {p.x + inset, p.Right() - inset};
    const double ys[2] = {p.y + inset, p.Bottom() - inset};
    for (double y : ys) {
        for (double x : xs) Screw(cr, x, y, radius, random.Unit() * M_PI);
    }
}

void FillInk(cairo_t* cr, Rgba ink) {
    // cairo_fill clears the path, so a copy is kept for the second fill.
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    const bool darkInk = ink.r + ink.g + ink.b < 1.5;
    cairo_save(cr);
    cairo_translate(cr, 1.5, 1.5);
    cairo_append_path(cr, path);
    SetColour(cr, darkInk ? Hex(0xffffff, 0.35 * ink.a) : Hex(0x000000, 0.5 * ink.a));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_append_path(cr, path);
    SetColour(cr, ink);
    cairo_fill(cr);
    cairo_path_destroy(path);
}

void PrintCentred(cairo_t* cr, const std::string& text, const FontSpec& font, double cx, double cy, Rgba ink,
                  double maxWidth) {
    cairo_new_path(cr);
    CentredTextPath(cr, text, font, cx, cy, maxWidth);
    FillInk(cr, ink);
}

void PrintRuledHeader(cairo_t* cr, const std::string& text, const FontSpec& font, double left, double right,
                      double cy, Rgba ink) {
    const double cx = (left + right) / 2;
    const TextExtent extent = MeasureText(cr, text, font);
    PrintCentred(cr, text, font, cx, cy, ink);
    // Half the text plus half an em of air. From 0 to 400 with text 100 wide at size 40, the gap
    // is 70 and the rules cover 0 to 130 and 270 to 400.
    const double gap = extent.width / 2 + font.size * 0.5;
    const double thick = font.size * 0.09;
    // A rule is left out when the text reaches its end of the span; its width would otherwise be
    // zero or negative.
    if (cx - gap > left) {
        cairo_rectangle(cr, left, cy - thick / 2, cx - gap - left, thick);
        cairo_rectangle(cr, left, cy - thick / 2, thick, font.size * 0.45);
    }
    if (right > cx + gap) {
        cairo_rectangle(cr, cx + gap, cy - thick / 2, right - cx - gap, thick);
        cairo_rectangle(cr, right - thick, cy - thick / 2, thick, font.size * 0.45);
    }
    FillInk(cr, ink);
}

}  // namespace quillmark::art
