#pragma once
// Pieces shared by the front and the lower plate: the chamfered edge, screws and printed
// legends. All coordinates are design pixels (the caller translates to the plate).

#include <cairo.h>

#include <string>

#include "assets/art/Draw.h"
#include "assets/art/Layout.h"
#include "assets/art/Text.h"

namespace quillmark::art {

// Fonts of the printing, in design pixels: at the usual window scale (about 0.2) a 46 px
// legend is 9 px on screen.
inline const FontSpec kLegendFont{"DejaVu Sans Condensed", 46, true, false, 1.0};
inline const FontSpec kHeaderFont{"DejaVu Sans Condensed", 40, true, false, 7.0};
inline const FontSpec kNumberFont{"DejaVu Sans", 52, true};
inline const FontSpec kScaleFont{"DejaVu Sans Condensed", 32, true};
inline const FontSpec kNameFont{"DejaVu Serif", 190, true, true, 2.0};

// A chamfer round the plate: lit along the top and left, shaded along the bottom and right.
void PlateBevel(cairo_t* cr, const Box& plate, double width, double strength);

// Four screws, one near each corner.
void CornerScrews(cairo_t* cr, const Box& plate, double inset, double radius, uint64_t seed);

// Printed text with its ink centred on (cx, cy).
void PrintCentred(cairo_t* cr, const std::string& text, const FontSpec& font, double cx, double cy, Rgba ink,
                  double maxWidth = 0.0);

// A header with a thin rule on each side of it, spanning [left, right].
void PrintRuledHeader(cairo_t* cr, const std::string& text, const FontSpec& font, double left, double right,
                      double cy, Rgba ink);

// Fills the current path as printed ink (and clears it). The ink's edge stands a little off
// the metal, so it gets a faint lower-right edge in the light's direction.
void FillInk(cairo_t* cr, Rgba ink);

}  // namespace quillmark::art
