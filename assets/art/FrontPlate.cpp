#include "assets/art/FrontPlate.h"

#include <cmath>
#include <string>
#include <vector>

#include "assets/art/Draw.h"
#include "assets/art/Layout.h"
#include "assets/art/Materials.h"
#include "assets/art/Palette.h"
#include "assets/art/PlateParts.h"

// Brushed aluminium with dark screen printing. Everything is placed in design pixels from the
// layout table; the context is translated so the plate's own origin maps to pixel (0, 0).

namespace quillmark::art {

namespace {

constexpr int kLines = 6;
constexpr int kSteps = 16;
constexpr int kFaderTravel = 650;  // design pixels of fader offset

// Legends of the two instruments of each line, in the line table's order.
const char* const kInstrumentLegends[kLines][2] = {
    {"ROLLING SNARE", "CYMBAL 1"}, {"CYMBAL 2", "SNARE"},   {"TIMBAL 2", "CHARLESTON"},
    {"TRIANGLE", "CLAVE"},         {"BLOCK 2", "TIMBAL 1"}, {"BLOCK 1", "BASS DRUM"},
};

// Distance from a control's top edge to the ink centre of the legend line nearest to it.
constexpr double kLegendGap = 44;
constexpr double kHeaderY = 975;

void ShadeAluminium(Canvas& canvas) {
    const BrushedMetal metal(canvas.height, 101);
    const int w = canvas.width, h = canvas.height;
    // Light from the top left, with a broad sheen across the upper third.
    std::vector<float> rowLight(static_cast<size_t>(h));
    std::vector<float> colLight(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(h);
        const float band = (v - 0.3f) / 0.25f;
        rowLight[static_cast<size_t>(y)] = 1.02f - 0.05f * v + 0.04f * std::exp(-band * band);
    }
    for (int x = 0; x < w; ++x) colLight[static_cast<size_t>(x)] = -0.07f * static_cast<float>(x) / static_cast<float>(w);
    const Rgb base{0.715f, 0.722f, 0.730f};
    ShadeRect(canvas, 0, 0, w, h, [&](int x, int y) {
        const float k = (rowLight[static_cast<size_t>(y)] + colLight[static_cast<size_t>(x)]) * (1.0f + 0.05f * metal.At(x, y));
        return Opaque(Scale(base, k));
    });
}

void Legend(cairo_t* cr, const std::string& text, double cx, double controlTop, double maxWidth) {
    const TextExtent extent = MeasureText(cr, text, kLegendFont);
    const size_t space = text.find(' ');
    if (extent.width > maxWidth && space != std::string::npos) {
        PrintCentred(cr, text.substr(space + 1), kLegendFont, cx, controlTop - kLegendGap, palette::kInkDark, maxWidth);
        PrintCentred(cr, text.substr(0, space), kLegendFont, cx, controlTop - kLegendGap - 54, palette::kInkDark,
                     maxWidth);
    } else {
        PrintCentred(cr, text, kLegendFont, cx, controlTop - kLegendGap, palette::kInkDark, maxWidth);
    }
}

// The slot a fader runs in, with its scale above and below the cap's path.
void FaderTrack(cairo_t* cr, const Box& cap) {
    const double cy = cap.CentreY();
    const double x0 = cap.CentreX() - 14;
    const double x1 = cap.CentreX() + kFaderTravel + 14;
    auto slot = [&](cairo_t* c) { RoundedRect(c, x0, cy - 12, x1 - x0, 24, 12); };
    slot(cr);
    SetColour(cr, Hex(0x0c0c0c));
    cairo_fill(cr);
    InnerShadow(cr, slot, 4, 2, 4, Hex(0x000000, 0.8));
    // The lit lower lip of the slot.
    cairo_move_to(cr, x0 + 12, cy + 13);
    cairo_line_to(cr, x1 - 12, cy + 13);
    cairo_set_line_width(cr, 2.5);
    SetColour(cr, Hex(0xffffff, 0.6));
    cairo_stroke(cr);

    for (int k = 0; k <= 10; ++k) {
        const double x = cap.CentreX() + kFaderTravel * k / 10.0;
        const bool major = k % 5 == 0;
        const double len = major ? 28 : 16;
        cairo_rectangle(cr, x - 2, cap.y - 12 - len, 4, len);
        cairo_rectangle(cr, x - 2, cap.Bottom() + 12, 4, len);
        FillInk(cr, palette::kInkDark);
        if (major) {
            PrintCentred(cr, std::to_string(k), kScaleFont, x, cap.y - 66, palette::kInkDark);
        }
    }
}

void LineBadge(cairo_t* cr, int line, double cx, double cy) {
    SoftShape(cr, [&](cairo_t* c) { Circle(c, cx, cy, 44); }, 3, 2, 3, Hex(0x000000, 0.35));
    Circle(cr, cx, cy, 44);
    SetColour(cr, palette::kAccentDark);
    cairo_fill(cr);
    PrintCentred(cr, std::to_string(line + 1), kNumberFont, cx, cy, palette::kInkLight);
}

}  // namespace

void DrawFrontPlate(Canvas& canvas) {
    const Box plate = PictureBox("pannello_frontale.png");
    ShadeAluminium(canvas);

    Cairo cr(canvas);
    cairo_translate(cr, -plate.x, -plate.y);

    // Machine name at the top left, then a two-colour stripe across the top.
    {
        const FontSpec brand{"DejaVu Serif", 96, true, true, 1.0};
        cairo_new_path(cr);
        AlignedTextPath(cr, "Percussomatic", brand, plate.x + 150, plate.y + 118, false);
        FillInk(cr, palette::kInkDark);
        const TextExtent extent = MeasureText(cr, "Percussomatic", brand);
        const double stripeLeft = plate.x + 150 + extent.width + 60;
        const double stripeRight = ElementBox("sw_018").x - 340;
        cairo_rectangle(cr, stripeLeft, plate.y + 100, stripeRight - stripeLeft, 14);
        FillInk(cr, palette::kAccent);
        cairo_rectangle(cr, stripeLeft, plate.y + 124, stripeRight - stripeLeft, 14);
        FillInk(cr, palette::kAccentDark);
    }

    // Column headers.
    {
        const Box fader = ElementBox(FaderName(0));
        PrintRuledHeader(cr, "LEVEL", kHeaderFont, fader.x, fader.x + kFaderTravel + fader.w, kHeaderY,
                         palette::kInkDark);
        const Box a = ElementBox(SwitchAName(0));
        const Box b = ElementBox(SwitchBName(0));
        PrintRuledHeader(cr, "INSTRUMENTS", kHeaderFont, a.CentreX() - 170, b.CentreX() + 170, kHeaderY,
                         palette::kInkDark);
        const Box first = ElementBox(StepKeyName(0, 0));
        const Box last = ElementBox(StepKeyName(0, kSteps - 1));
        PrintRuledHeader(cr, "STEPS", kHeaderFont, first.x + 10, last.Right() - 10, kHeaderY, palette::kInkDark);
    }

    for (int line = 0; line < kLines; ++line) {
        const Box fader = ElementBox(FaderName(line));
        FaderTrack(cr, fader);
        LineBadge(cr, line, plate.x + 190, fader.CentreY());

        const Box a = ElementBox(SwitchAName(line));
        const Box b = ElementBox(SwitchBName(line));
        const double maxWidth = b.CentreX() - a.CentreX() - 16;
        Legend(cr, kInstrumentLegends[line][0], a.CentreX(), a.y, maxWidth);
        Legend(cr, kInstrumentLegends[line][1], b.CentreX(), b.y, maxWidth);
    }

    // Step numbers over the columns, on bars that group the steps in fours.
    for (int step = 0; step < kSteps; ++step) {
        const Box key = ElementBox(StepKeyName(0, step));
        PrintCentred(cr, std::to_string(step + 1), kNumberFont, key.CentreX() - 2, key.y - 56, palette::kInkDark);
        const bool firstOfGroup = step % 4 == 0;
        if (firstOfGroup) {
            const Box end = ElementBox(StepKeyName(0, step + 3));
            cairo_rectangle(cr, key.x + 14, key.y - 20, end.Right() - key.x - 32, 12);
            FillInk(cr, (step / 4) % 2 == 0 ? palette::kAccent : palette::kAccentDark);
        }
    }
    // Engraved lines between the groups, down through the key grid.
    for (int group = 1; group < 4; ++group) {
        double x = 0;
        for (int line = 0; line < kLines; ++line) x += ElementBox(StepKeyName(line, group * 4)).x;
        x = x / kLines - 3;
        const double top = ElementBox(StepKeyName(0, 0)).y - 4;
        const double bottom = ElementBox(StepKeyName(kLines - 1, 0)).Bottom() + 4;
        cairo_rectangle(cr, x - 1.5, top, 3, bottom - top);
        SetColour(cr, Hex(0x000000, 0.45));
        cairo_fill(cr);
        cairo_rectangle(cr, x + 1.5, top, 2, bottom - top);
        SetColour(cr, Hex(0xffffff, 0.55));
        cairo_fill(cr);
    }

    // Clear switches: all lines at the top, then one per line.
    {
        const Box all = ElementBox("sw_018");
        PrintCentred(cr, "CLEAR ALL", kLegendFont, all.CentreX(), all.y - kLegendGap, palette::kInkDark);
        const Box first = ElementBox(LineClearName(0));
        PrintCentred(cr, "CLEAR", kLegendFont, first.CentreX(), first.y - kLegendGap, palette::kInkDark);
        for (int line = 0; line < kLines; ++line) {
            const Box clear = ElementBox(LineClearName(line));
            PrintCentred(cr, std::to_string(line + 1), kLegendFont, clear.Right() + 56, clear.CentreY(),
                         palette::kInkDark);
        }
    }

    PlateBevel(cr, plate, 14, 1.0);
    CornerScrews(cr, plate, 62, 26, 0x51a7e);
}

}  // namespace quillmark::art
