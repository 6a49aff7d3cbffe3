/*
 * Paints the punch card and the front of its reader, each in two passes: a surface texture written
 * straight into the pixels, then shapes and text through a cairo context made afterwards. The card
 * is laid out in fixed units scaled to the canvas, and its grid, numbering and printed boxes all
 * follow from the same hole positions. The reader is drawn in its picture's own pixels, with the
 * card's passage taken from the shared panel layout so that it lines up with the chute. Later
 * shapes cover earlier ones, so the drawing order matters.
 */
#include "assets/art/CardArt.h"

#include <cmath>
#include <string>

#include "assets/art/Draw.h"
#include "assets/art/Layout.h"
#include "assets/art/Materials.h"
#include "assets/art/Noise.h"
#include "assets/art/Palette.h"
#include "assets/art/PlateParts.h"
#include "assets/art/Text.h"

namespace quillmark::art {

namespace {

// Card units: the card is 1149 x 3304 units at any size. Holes are punched at
// x = 456 + 107 line, y = 3078 - 154 step, 56 units square; the title is printed between
// 7 % and 93 % of the width, from 38 to 205 units down.
constexpr double kCardUnitsWide = 1149.0;
constexpr double kCardUnitsHigh = 3304.0;
constexpr double kHoleX0 = 456.0, kHolePitchX = 107.0;
constexpr double kHoleY0 = 3078.0, kHolePitchY = 154.0;
constexpr double kHoleSize = 56.0;
constexpr double kTitleTop = 38.0, kTitleBottom = 205.0;
constexpr int kLines = 6;
constexpr int kSteps = 16;

double HoleX(int line) { return kHoleX0 + kHolePitchX * line; }
// Like HoleX, gives the centre of a hole, counted from 0. Steps run upward: step 0 is lowest at
// 3078, step 15 highest at 3078 - 154 * 15 = 768.
double HoleY(int step) { return kHoleY0 - kHolePitchY * step; }

// The card's outline in card units: rounded corners, the top-right corner cut off.
void CardOutline(cairo_t* cr) {
    const double r = 26, cut = 110;
    const double w = kCardUnitsWide, h = kCardUnitsHigh;
    // cairo_arc joins each corner to the point before it with a straight line, so only the cut
    // corner is drawn by hand, from (1039, 0) to (1149, 110).
    cairo_new_sub_path(cr);
    cairo_arc(cr, r, r, r, M_PI, 1.5 * M_PI);
    cairo_line_to(cr, w - cut, 0);
    cairo_line_to(cr, w, cut);
    cairo_arc(cr, w - r, h - r, r, 0, 0.5 * M_PI);
    cairo_arc(cr, r, h - r, r, 0.5 * M_PI, M_PI);
    cairo_close_path(cr);
}

// Works in canvas pixels, not card units, so the grain keeps its pixel size whatever the size of
// the card.
void ShadeCardStock(Canvas& canvas) {
    const Rgb stock{0.93f, 0.885f, 0.77f};
    const float w = static_cast<float>(canvas.width), h = static_cast<float>(canvas.height);
    ShadeRect(canvas, 0, 0, canvas.width, canvas.height, [&](int x, int y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float fibres = ValueNoise(fx / 2.0f, fy / 5.0f, 41u);
        const float blotch = Fractal(fx / 140.0f, fy / 140.0f, 43u, 2);
        // A little darker toward the edges, where hands hold it.
        const float ex = std::fmin(fx, w - fx) / w, ey = std::fmin(fy, h - fy) / h;
        // Is 0 at the very edge, where the stock drops to 0.93 of its tone, and reaches 1 a
        // twelfth of the width and a thirtieth of the height inside.
        const float edge = std::fmin(1.0f, std::fmin(ex * 12.0f, ey * 30.0f));
        const float k = (1.0f + 0.018f * fibres + 0.025f * blotch) * (0.93f + 0.07f * edge);
        return Opaque(Scale(stock, k));
    });
}

// Sets the colour only. It holds until the next SetColour, so printing in ink after a tint needs a
// new call.
void Ink(cairo_t* cr, double alpha = 1.0) { SetColour(cr, WithAlpha(palette::kCardInk, alpha)); }

}  // namespace

void DrawPunchCard(Canvas& canvas) {
    // Must come before the context is made: the texture bypasses cairo, and the context's
    // constructor marks the pixels as changed.
    ShadeCardStock(canvas);
    Cairo cr(canvas);
    // Each axis has its own factor, so a canvas not shaped 1149 to 3304 stretches the print. From
    // here on lengths, line widths included, are card units.
    cairo_scale(cr, canvas.width / kCardUnitsWide, canvas.height / kCardUnitsHigh);

    // Outside the outline the card is clear.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Under the even-odd rule the outline is a hole in this larger rectangle, so only the area
    // between the two is cleared.
    cairo_rectangle(cr, -10, -10, kCardUnitsWide + 20, kCardUnitsHigh + 20);
    CardOutline(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    // Without the return to OVER, the strokes and fills below would erase the card instead of
    // printing on it.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    CardOutline(cr);
    cairo_set_line_width(cr, 5);
    SetColour(cr, Hex(0x7a6a50, 0.5));
    cairo_stroke(cr);

    // Title band: a ruled box, paler inside, where the card's title is printed.
    const double bandLeft = std::trunc(0.07 * kCardUnitsWide), bandRight = kCardUnitsWide - bandLeft;
    cairo_rectangle(cr, bandLeft, kTitleTop, bandRight - bandLeft, kTitleBottom - kTitleTop);
    SetColour(cr, Hex(0xfbf6e8, 0.85));
    cairo_fill_preserve(cr);
    Ink(cr);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    cairo_rectangle(cr, bandLeft + 12, kTitleTop + 12, bandRight - bandLeft - 24, kTitleBottom - kTitleTop - 24);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);

    const FontSpec small{"DejaVu Sans Condensed", 44, true, false, 6.0};
    const FontSpec digits{"DejaVu Sans", 46, true};
    cairo_new_path(cr);
    CentredTextPath(cr, "PERCUSSOMATIC  RHYTHM CARD", small, kCardUnitsWide / 2, 272);
    Ink(cr);
    cairo_fill(cr);

    // Steps grouped in fours as on the panel: tinted bands behind every other group.
    const double gridLeft = 270, gridRight = HoleX(kLines - 1) + 70;
    for (int group = 0; group < 4; ++group) {
        // Steps climb the card, so the group's first step gives the lower edge: group 0 spans 3155
        // up to 2539, exactly where group 1 begins.
        const double bottom = HoleY(group * 4) + kHolePitchY / 2;
        const double top = HoleY(group * 4 + 3) - kHolePitchY / 2;
        cairo_rectangle(cr, gridLeft, top, gridRight - gridLeft, bottom - top);
        // Steps 1 to 4 and 9 to 12 take the accent; the other two groups get a fainter dark tint.
        SetColour(cr, group % 2 == 0 ? WithAlpha(palette::kAccent, 0.13) : WithAlpha(palette::kAccentDark, 0.05));
        cairo_fill(cr);
    }

    // Column and row numbering.
    const double headerY = HoleY(kSteps - 1) - 120;
    for (int line = 0; line < kLines; ++line) {
        cairo_new_path(cr);
        CentredTextPath(cr, std::to_string(line + 1), digits, HoleX(line), headerY);
        Ink(cr);
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    CentredTextPath(cr, "LINE", small, (HoleX(0) + HoleX(kLines - 1)) / 2, headerY - 90);
    CentredTextPath(cr, "STEP", small, 330, headerY - 90);
    Ink(cr);
    cairo_fill(cr);
    for (int step = 0; step < kSteps; ++step) {
        cairo_new_path(cr);
        CentredTextPath(cr, std::to_string(step + 1), digits, 330, HoleY(step));
        Ink(cr);
        cairo_fill(cr);
    }

    // Where the holes go: a printed box round each position, a little larger than a hole.
    for (int line = 0; line < kLines; ++line) {
        for (int step = 0; step < kSteps; ++step) {
            // 66 units against a hole of 56: with a 3.5 unit line the inner edge stays about 3
            // units clear, so the box still shows round a punched hole.
            const double box = kHoleSize + 10;
            cairo_rectangle(cr, HoleX(line) - box / 2, HoleY(step) - box / 2, box, box);
        }
    }
    cairo_set_line_width(cr, 3.5);
    Ink(cr, 0.85);
    cairo_stroke(cr);

    // The left margin: a two-colour stripe and the card's name running up it.
    cairo_rectangle(cr, 70, 420, 34, HoleY(0) + 60 - 420);
    SetColour(cr, WithAlpha(palette::kAccent, 0.85));
    cairo_fill(cr);
    cairo_rectangle(cr, 116, 420, 14, HoleY(0) + 60 - 420);
    SetColour(cr, WithAlpha(palette::kAccentDark, 0.8));
    cairo_fill(cr);
    cairo_save(cr);
    // Puts the origin at the middle of the stripes, 1779 units down, and the quarter turn then
    // makes text centred on (0, 0) read upward.
    cairo_translate(cr, 196, (420 + HoleY(0) + 60) / 2);
    cairo_rotate(cr, -M_PI / 2);
    cairo_new_path(cr);
    CentredTextPath(cr, "PATTERN MEMORY  \xC2\xB7  16 STEPS  \xC2\xB7  6 LINES", small, 0, 0);
    Ink(cr, 0.9);
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawCardSlot(Canvas& canvas) {
    const double w = canvas.width, h = canvas.height;
    // Card passage in the slot front's own pixels: the card runs through the reader from
    // the chute above to the tray below.
    const Box front = PictureBox("c_scheda.PNG");
    const Box card = RestingCardBox();
    // Panel positions less the front's own give canvas pixels. The 24 pixel margins equal those of
    // the cabinet's chute, so the two channels must change together.
    const double passLeft = card.x - front.x - 24, passRight = card.Right() - front.x + 24;

    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const Rgb paint{0.205f, 0.215f, 0.225f};
    ShadeRect(canvas, 0, 0, canvas.width, canvas.height, [&](int x, int y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float light = 1.1f - 0.2f * (0.5f * fx / fw + 0.5f * fy / fh);
        return Opaque(Scale(paint, light * (1.0f + 0.16f * HammerTone(fx, fy, 55u))));
    });

    Cairo cr(canvas);
    PlateBevel(cr, {0, 0, w, h}, 18, 1.0);

    // Raised face between the two openings.
    const Box face{60, 120, w - 120, h - 240};
    SoftShape(cr, [&](cairo_t* c) { RoundedRect(c, face.x, face.y, face.w, face.h, 24); }, 8, 8, 12,
              Hex(0x000000, 0.6));
    RoundedRect(cr, face.x, face.y, face.w, face.h, 24);
    FillWith(cr, LinearPattern(face.x, face.y, face.Right(), face.Bottom(),
                               {{0.0, Hex(0xffffff, 0.08)}, {1.0, Hex(0x000000, 0.12)}}));
    PlateBevel(cr, face, 10, 0.7);

    // Openings: the card enters at the top and leaves at the bottom.
    for (int end = 0; end < 2; ++end) {
        const double top = end == 0 ? 0 : h - 78;
        const double bottom = end == 0 ? 78 : h;
        // The mouth runs 30 pixels past the picture's edge, so its rounded corners there fall
        // outside and the opening looks cut through: the upper spans -30 to 78, the lower h - 78
        // to h + 30.
        auto mouth = [&](cairo_t* c) {
            RoundedRect(c, passLeft, top - (end == 0 ? 30 : 0), passRight - passLeft, bottom - top + 30, 16);
        };
        // The clip has to be undone on each pass, since clips only shrink: the second band would
        // otherwise meet the first in nothing.
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, w, bottom - top);
        cairo_clip(cr);
        mouth(cr);
        SetColour(cr, Hex(0x050505));
        cairo_fill(cr);
        InnerShadow(cr, mouth, 8, 4, 8, Hex(0x000000, 0.9));
        cairo_restore(cr);
        // The light lip lies along the inner edge of each opening, brighter on the upper one,
        // whose lower edge faces the light.
        cairo_rectangle(cr, passLeft + 16, end == 0 ? bottom - 4 : top - 1, passRight - passLeft - 32, 4);
        SetColour(cr, Hex(0xffffff, end == 0 ? 0.35 : 0.12));
        cairo_fill(cr);
    }

    // Name plate in brushed aluminium.
    const Box label{150, 200, w - 300, 300};
    SoftShape(cr, [&](cairo_t* c) { cairo_rectangle(c, label.x, label.y, label.w, label.h); }, 5, 5, 8,
              Hex(0x000000, 0.7));
    cairo_rectangle(cr, label.x, label.y, label.w, label.h);
    FillWith(cr, LinearPattern(label.x, label.y, label.Right(), label.Bottom(),
                               {{0.0, Hex(0xd4d6d8)}, {0.5, Hex(0xb2b4b6)}, {1.0, Hex(0x9a9c9e)}}));
    for (int i = 0; i < 60; ++i) {
        const double y = label.y + 4 + i * 5;
        cairo_rectangle(cr, label.x, y, label.w, 1.5);
    }
    SetColour(cr, Hex(0xffffff, 0.12));
    cairo_fill(cr);
    PlateBevel(cr, label, 6, 0.8);
    const FontSpec big{"DejaVu Sans Condensed", 110, true, false, 4.0};
    PrintCentred(cr, "PUNCH CARD", big, label.CentreX(), label.y + 120, palette::kInkDark);
    PrintCentred(cr, "READER", kHeaderFont, label.CentreX(), label.y + 228, palette::kInkDark);
    const double sx[2] = {label.x + 30, label.Right() - 30};
    for (double x : sx) {
        Screw(cr, x, label.y + 30, 12, 0.6);
        Screw(cr, x, label.Bottom() - 30, 12, 2.1);
    }

    // Ventilation louvres below the plate.
    for (int i = 0; i < 10; ++i) {
        // The positions are fixed: the last slot runs from 620 + 9 * 72 = 1268 to 1294, so the
        // picture must be taller than that.
        const double y = 620 + i * 72;
        auto slot = [&](cairo_t* c) { RoundedRect(c, 220, y, w - 440, 26, 13); };
        slot(cr);
        SetColour(cr, Hex(0x080808));
        cairo_fill(cr);
        InnerShadow(cr, slot, 3, 2, 4, Hex(0x000000, 0.9));
        cairo_rectangle(cr, 232, y + 27, w - 464, 2.5);
        SetColour(cr, Hex(0xffffff, 0.22));
        cairo_fill(cr);
    }

    CornerScrews(cr, {0, 0, w, h}, 40, 20, 0xca5d);
}

}  // namespace quillmark::art
