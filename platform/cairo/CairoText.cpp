// Text on cairo through pango: one layout per call, placed and clipped inside its box.

#include <pango/pangocairo.h>

#include <string>

#include "platform/Drawing.h"
#include "platform/cairo/CairoColour.h"
#include "platform/cairo/CairoFaces.h"
#include "platform/cairo/CairoHandles.h"
#include "platform/common/Utf16Text.h"

namespace quillmark::platform {

namespace {

PangoAlignment AlignmentFor(TextAlign align) {
    switch (align) {
        case TextAlign::left: return PANGO_ALIGN_LEFT;
        case TextAlign::centre: return PANGO_ALIGN_CENTER;
        case TextAlign::right: return PANGO_ALIGN_RIGHT;
    }
    return PANGO_ALIGN_LEFT;
}

// Share of the leftover width that goes to the left of the text: a text 60 wide in a box 100 wide
// starts at 0, 20 or 40. For a text wider than the box the leftover is negative, so a centred one
// loses both ends to the clip and a right-aligned one its start.
double AlignFactor(TextAlign align) {
    switch (align) {
        case TextAlign::left: return 0.0;
        case TextAlign::centre: return 0.5;
        case TextAlign::right: return 1.0;
    }
    return 0.0;
}

}  // namespace

void DrawTextInBox(Canvas* canvas, std::string_view utf8, DrawRect box, const TextStyle& style) {
    // The sizes are tested as negated comparisons so that NaN returns here too.
    if (canvas == nullptr || utf8.empty() || !(box.width > 0.0) || !(box.height > 0.0) ||
        !(style.pixelSize > 0.0)) {
        return;
    }
    std::string text(utf8);
    const char* invalidAt = nullptr;
    // A NUL byte fails this check as well. The text is cut at the first bad byte, so "ab\xFFcd"
    // draws "ab".
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &invalidAt)) {
        text.resize(static_cast<std::size_t>(invalidAt - text.data()));
        if (text.empty()) return;
    }

    cairo_t* cr = canvas->cr;
    cairo_save(cr);
    // The path is not part of what cairo_save keeps, so one left by earlier drawing would join the
    // clip rectangle.
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);

    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    const std::string face = LinuxFace(style.family);
    pango_font_description_set_family(font, face.c_str());
    // Absolute sizes are in pango units, 1024 to the pixel, and are not scaled by the font
    // resolution as point sizes are.
    pango_font_description_set_absolute_size(font, style.pixelSize * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(style.weight));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    // In single paragraph mode a line break in the text is shown as a glyph and does not start a
    // new line.
    const bool oneLine = style.flow != TextFlow::wordWrap;
    pango_layout_set_single_paragraph_mode(layout, oneLine);
    // Ellipsis and wrapping both need a layout width. A plain single line gets none, so it keeps
    // its full length and the clip cuts it.
    if (style.flow != TextFlow::singleLine) {
        pango_layout_set_width(layout, static_cast<int>(box.width * PANGO_SCALE));
        pango_layout_set_alignment(layout, AlignmentFor(style.align));
    }
    if (style.flow == TextFlow::singleLineEllipsis) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if (style.flow == TextFlow::wordWrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double textWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    const double textHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    // With a layout width pango aligns each line itself; a free single line is placed here.
    const double x = style.flow == TextFlow::singleLine ? box.x + (box.width - textWidth) * AlignFactor(style.align)
                                                          : box.x;
    // Centred text taller than the box starts above it and is clipped at both ends; otherwise only
    // the bottom is lost.
    const double y = style.centreVertically ? box.y + (box.height - textHeight) / 2.0 : box.y;

    SetSourceColour(cr, style.argb);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

void DrawTextInBox(Canvas* canvas, std::u16string_view text, DrawRect box, const TextStyle& style) {
    DrawTextInBox(canvas, std::string_view(Utf16ToUtf8(text)), box, style);
}

}  // namespace quillmark::platform
