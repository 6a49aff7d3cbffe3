#pragma once
// Legends and labels through pango. Sizes are in pixels of the picture being drawn.

#include <cairo.h>

#include <string>

namespace quillmark::art {

struct FontSpec {
    const char* family;  // fontconfig picks the closest installed face
    double size;         // pixel size of the em
    bool bold = false;
    bool italic = false;
    double letterSpacing = 0.0;  // extra pixels between letters
};

struct TextExtent {
    double width;   // ink extent
    double height;
};

TextExtent MeasureText(cairo_t* cr, const std::string& text, const FontSpec& font);

// Adds the outline of `text` to the current path, its ink centred on (cx, cy). When the ink
// is wider than maxWidth (> 0) the text is scaled down horizontally to fit.
void CentredTextPath(cairo_t* cr, const std::string& text, const FontSpec& font, double cx, double cy,
                     double maxWidth = 0.0);

// Text ink with its left edge at x (or its right edge when alignRight), centred on cy.
void AlignedTextPath(cairo_t* cr, const std::string& text, const FontSpec& font, double x, double cy,
                     bool alignRight);

// Must run before any thread draws text: fontconfig's first setup is not thread-safe.
void PrepareFonts();

}  // namespace quillmark::art
