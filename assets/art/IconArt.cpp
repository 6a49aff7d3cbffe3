/*
 * Paints the icon afresh at each size instead of scaling one picture, working from back to front:
 * plate, key, letter. Measurements derive from the canvas width, and the encoded canvases go to
 * BuildIco for packing.
 */
#include "assets/art/IconArt.h"

#include <cmath>

#include "assets/art/Draw.h"
#include "assets/art/IcoFile.h"
#include "assets/art/Palette.h"
#include "assets/art/PngFile.h"
#include "assets/art/Text.h"

namespace quillmark::art {

namespace {
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
}

void DrawIcon(Canvas& canvas) {
    const double s = canvas.width;
    // From 48 pixels up the rim light, glow and gloss are drawn; 16, 24 and 32 go without.
    const bool detailed = s >= 48;
    Cairo cr(canvas);
    // Plate: dark rounded square, lit from the top left.
    const double plateRadius = std::round(s * 0.2);
    RoundedRect(cr, 0, 0, s, s, plateRadius);
    FillWith(cr, LinearPattern(0, 0, s, s, {{0.0, Hex(0x4a4744)}, {1.0, Hex(0x141312)}}));
    if (detailed) {
        RoundedRect(cr, 1, 1, s - 2, s - 2, plateRadius - 1);
        StrokeWith(cr, LinearPattern(0, 0, s, s, {{0.0, Hex(0xffffff, 0.35)}, {0.5, Hex(0xffffff, 0.0)}}),
                   std::fmax(1.0, s / 64));
    }
    // The key, on whole pixels at small sizes.
    const double inset = std::round(s * 0.16);
    // At 16 pixels the inset rounds from 2.56 to 3, leaving a key 10 pixels wide with equal
    // margins.
    const double key = s - 2 * inset;
    const double keyRadius = std::round(s * 0.12);
    if (detailed) {
        SoftShape(cr, [&](cairo_t* c) { RoundedRect(c, inset, inset, key, key, keyRadius); }, s / 24, 0, 0,
                  WithAlpha(palette::kKeyGlow, 0.8));
    }
    RoundedRect(cr, inset, inset, key, key, keyRadius);
    // The outer circle's radius is 0.75 of the key's side, just past the corners at about 0.71, so
    // the gradient spans the whole key.
    FillWith(cr, RadialPattern(s * 0.46, s * 0.44, 0, s / 2, s / 2, key * 0.75,
                               {{0.0, Hex(0xffe6b0)}, {0.45, Hex(0xffa040)}, {1.0, Hex(0xf0600e)}}));
    if (detailed) {
        RoundedRect(cr, inset + key * 0.08, inset + key * 0.06, key * 0.84, key * 0.4, keyRadius * 0.7);
        // Reaches zero opacity at the gloss's lower edge, 0.06 + 0.4 = 0.46 of the key down, so no
        // hard line shows there.
        FillWith(cr, LinearPattern(0, inset, 0, inset + key * 0.46,
                                   {{0.0, Hex(0xffffff, 0.45)}, {1.0, Hex(0xffffff, 0.0)}}));
    }
    // The initial, heavy and dark so it reads against the glow at 16 pixels.
    const FontSpec letter{"DejaVu Sans", key * 0.86, true};
    cairo_new_path(cr);
    CentredTextPath(cr, "P", letter, s / 2, s / 2 + (detailed ? 0 : 0.5));
    SetColour(cr, Hex(0x2a1204));
    cairo_fill(cr);
}

std::vector<uint8_t> MakeAppIcon() {
    std::vector<IconImage> images;
    for (int size : kIconSizes) {
        Canvas canvas(size, size);
        DrawIcon(canvas);
        images.push_back({size, EncodePng(canvas)});
    }
    // A single image without bytes makes the whole result empty.
    return BuildIco(images);
}

}  // namespace quillmark::art
