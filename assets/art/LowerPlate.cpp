#include "assets/art/LowerPlate.h"

#include <cmath>
#include <string>
#include <vector>

#include "assets/art/Controls.h"
#include "assets/art/Draw.h"
#include "assets/art/Layout.h"
#include "assets/art/Materials.h"
#include "assets/art/Palette.h"
#include "assets/art/PlateParts.h"

// Black satin steel with light printing: power, the two knobs with their scales, the beat
// lamp, transport and length switches, a speaker grille and the name badge. The context is
// translated so design pixels can be used throughout.

namespace quillmark::art {

namespace {

constexpr double kDegree = M_PI / 180.0;
constexpr double kLegendGap = 62;  // control top to the ink centre of its legend

void ShadeDarkSteel(Canvas& canvas) {
    const BrushedMetal metal(canvas.height, 202);
    const int w = canvas.width, h = canvas.height;
    std::vector<float> colLight(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const float u = static_cast<float>(x) / static_cast<float>(w);
        colLight[static_cast<size_t>(x)] = 1.1f - 0.25f * u;
    }
    const Rgb base{0.105f, 0.105f, 0.11f};
    ShadeRect(canvas, 0, 0, w, h, [&](int x, int y) {
        const float v = static_cast<float>(y) / static_cast<float>(h);
        const float k = colLight[static_cast<size_t>(x)] * (1.08f - 0.16f * v) * (1.0f + 0.09f * metal.At(x, y));
        return Opaque(Scale(base, k));
    });
}

// Point on a dial: angle in degrees clockwise from straight up.
void DialPoint(double cx, double cy, double radius, double degrees, double* x, double* y) {
    *x = cx + radius * std::sin(degrees * kDegree);
    *y = cy - radius * std::cos(degrees * kDegree);
}

// The printed scale round a knob, its resting shadow and its legend in the scale's gap.
void KnobDial(cairo_t* cr, const Box& knob, const std::string& legend, const std::vector<std::string>& labels) {
    const double cx = knob.CentreX(), cy = knob.CentreY();
    // The knob's shadow is printed here rather than drawn in the knob picture, which turns.
    SoftShape(cr, [&](cairo_t* c) { Circle(c, cx, cy, 124); }, 14, 10, 16, Hex(0x000000, 0.75));
    const int ticks = 20;
    for (int i = 0; i <= ticks; ++i) {
        const double a = kKnobRestAngle + 300.0 * i / ticks;
        const bool major = i % 2 == 0;
        double x0, y0, x1, y1;
        DialPoint(cx, cy, 146, a, &x0, &y0);
        DialPoint(cx, cy, major ? 178 : 164, a, &x1, &y1);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_width(cr, major ? 6 : 4);
        SetColour(cr, palette::kInkLight);
        cairo_stroke(cr);
    }
    const size_t count = labels.size();
    for (size_t i = 0; i < count; ++i) {
        const double a = kKnobRestAngle + 300.0 * static_cast<double>(i) / static_cast<double>(count - 1);
        double x, y;
        DialPoint(cx, cy, 214, a, &x, &y);
        PrintCentred(cr, labels[i], kScaleFont, x, y, palette::kInkLight);
    }
    PrintCentred(cr, legend, kLegendFont, cx, cy + 232, palette::kInkLight);
}

void SpeakerGrille(cairo_t* cr, const Box& area) {
    auto frame = [&](cairo_t* c) { RoundedRect(c, area.x, area.y, area.w, area.h, 40); };
    frame(cr);
    SetColour(cr, Hex(0x000000, 0.25));
    cairo_fill(cr);
    InnerShadow(cr, frame, 6, 3, 5, Hex(0x000000, 0.7));
    const double pitch = 34, radius = 10;
    const int rows = static_cast<int>((area.h - 70) / (pitch * 0.866));
    const int cols = static_cast<int>((area.w - 70) / pitch);
    const double x0 = area.x + (area.w - (cols - 1) * pitch - pitch / 2) / 2;
    const double y0 = area.y + (area.h - (rows - 1) * pitch * 0.866) / 2;
    // Holes: dark openings, each with a lit lower-right edge.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const double x = x0 + c * pitch + (r % 2 ? pitch / 2 : 0);
                const double y = y0 + r * pitch * 0.866;
                if (pass == 0) {
                    Circle(cr, x + 1.5, y + 2, radius);
                } else {
                    Circle(cr, x, y, radius);
                }
            }
        }
        SetColour(cr, pass == 0 ? Hex(0x5a5a5e, 0.8) : Hex(0x020202));
        cairo_fill(cr);
    }
}

void NameBadge(cairo_t* cr, double cx, double cy) {
    const std::string name = "Percussomatic";
    // Chrome letters standing off the plate: a soft shadow, a dark edge, then a bright fill
    // that goes from sky-lit above to ground-dark below the middle, as polished metal does.
    cairo_new_path(cr);
    CentredTextPath(cr, name, kNameFont, cx, cy);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    SoftShape(cr, [&](cairo_t* c) { cairo_append_path(c, path); }, 7, 8, 12, Hex(0x000000, 0.85));
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, 6);
    SetColour(cr, Hex(0x101010));
    cairo_stroke_preserve(cr);
    const double half = kNameFont.size * 0.5;
    FillWith(cr, LinearPattern(0, cy - half, 0, cy + half,
                               {{0.0, Hex(0xffffff)}, {0.42, Hex(0xd8dde2)}, {0.5, Hex(0x6a6e72)},
                                {0.62, Hex(0xa8acb0)}, {1.0, Hex(0xf2f2f0)}}));
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, 2);
    SetColour(cr, Hex(0xffffff, 0.5));
    cairo_stroke(cr);
    cairo_path_destroy(path);
    PrintCentred(cr, "PUNCH-CARD RHYTHM MACHINE", kHeaderFont, cx, cy + 170, palette::kInkLight);
}

// Where the resting card reaches over the top edge of the plate: the tray continues here.
void CardTrayNotch(cairo_t* cr, const Box& plate) {
    const Box card = RestingCardBox();
    const double left = card.x - 56, right = card.Right() + 56;
    const double bottom = card.Bottom() + 36;
    auto notch = [&](cairo_t* c) {
        cairo_move_to(c, left, plate.y - 40);
        cairo_line_to(c, left, bottom - 36);
        cairo_arc_negative(c, left + 36, bottom - 36, 36, M_PI, M_PI / 2);
        cairo_line_to(c, right - 36, bottom);
        cairo_arc_negative(c, right - 36, bottom - 36, 36, M_PI / 2, 0);
        cairo_line_to(c, right, plate.y - 40);
        cairo_close_path(c);
    };
    notch(cr);
    SetColour(cr, Hex(0x1b1d1c));
    cairo_fill(cr);
    InnerShadow(cr, notch, 10, 6, 10, Hex(0x000000, 0.85));
}

}  // namespace

void DrawLowerPlate(Canvas& canvas) {
    const Box plate = PictureBox("pannello sotto.PNG");
    ShadeDarkSteel(canvas);

    Cairo cr(canvas);
    cairo_translate(cr, -plate.x, -plate.y);

    const Box power = ElementBox("pw_001");
    SpeakerGrille(cr, {plate.x + 110, plate.y + 110, power.x - plate.x - 270, plate.h - 220});
    PrintCentred(cr, "POWER", kLegendFont, power.CentreX(), power.y - 44, palette::kInkLight);

    KnobDial(cr, ElementBox("rotary_001"), "VOLUME", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    // The tempo knob spans 40 to 240 beats per minute.
    KnobDial(cr, ElementBox("rotary_002"), "TEMPO",
             {"40", "60", "80", "100", "120", "140", "160", "180", "200", "220", "240"});

    const Box lamp = ElementBox("bin_001");
    PrintCentred(cr, "BEAT", kLegendFont, lamp.CentreX(), lamp.y + 16 - kLegendGap, palette::kInkLight);
    const Box run = ElementBox("sw_007");
    PrintCentred(cr, "START/STOP", kLegendFont, run.CentreX(), run.y - kLegendGap, palette::kInkLight);
    const Box pattern = ElementBox("sw_008");
    PrintCentred(cr, "PATTERN", kLegendFont, pattern.CentreX(), pattern.y - kLegendGap, palette::kInkLight);

    double lengthsLeft = 1e9, lengthsRight = -1e9, lengthsTop = 1e9;
    for (int i = 0; i < LengthSwitchCount(); ++i) {
        const Box sw = ElementBox(LengthSwitchName(i));
        PrintCentred(cr, std::to_string(LengthSwitchSteps(i)), kNumberFont, sw.CentreX(), sw.y - kLegendGap,
                     palette::kInkLight);
        lengthsLeft = std::fmin(lengthsLeft, sw.x);
        lengthsRight = std::fmax(lengthsRight, sw.Right());
        lengthsTop = std::fmin(lengthsTop, sw.y);
    }
    PrintRuledHeader(cr, "STEPS", kHeaderFont, lengthsLeft + 10, lengthsRight - 10, lengthsTop - kLegendGap - 80,
                     palette::kInkLight);

    const Box card = RestingCardBox();
    NameBadge(cr, card.CentreX() - 120, plate.y + 470);

    PlateBevel(cr, plate, 12, 0.8);
    CornerScrews(cr, plate, 58, 26, 0x10e7);
    CardTrayNotch(cr, plate);
}

}  // namespace quillmark::art
