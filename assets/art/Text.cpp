/*
 * Lays out text with pango, then measures it or adds its outline to the cairo path. MakeLayout
 * applies the font, InkOf reads the bounds of the visible shapes, and PathAt positions the outline
 * by those bounds, so a legend is centred on what is seen and not on its line height. Filling the
 * path is left to the caller.
 */
#include "assets/art/Text.h"

#include <pango/pangocairo.h>

namespace quillmark::art {

namespace {

// Unhinted outlines keep the shapes the same at every size and position.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const FontSpec& font) {
    // The caller owns the returned layout and releases it with g_object_unref.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The context's options changed after the layout was created, so pango must be told to lay the
    // text out afresh.
    pango_layout_context_changed(layout);

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family);
    // An absolute size is taken as pixels, with no conversion from points; size 46 becomes 46 *
    // 1024 = 47104 pango units.
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (font.letterSpacing != 0.0) {
        PangoAttrList* attrs = pango_attr_list_new();
        // A new attribute covers the whole text by default, and the list takes ownership of it, so
        // only the list is released.
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(font.letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    return layout;
}

struct Ink {
    double x, y, w, h;
};

Ink InkOf(PangoLayout* layout) {
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    return {static_cast<double>(ink.x) / PANGO_SCALE, static_cast<double>(ink.y) / PANGO_SCALE,
            static_cast<double>(ink.width) / PANGO_SCALE, static_cast<double>(ink.height) / PANGO_SCALE};
}

void PathAt(cairo_t* cr, PangoLayout* layout, const Ink& ink, double left, double cy, double squeeze) {
    cairo_save(cr);
    cairo_translate(cr, left, cy);
    cairo_scale(cr, squeeze, 1.0);
    // Cairo applies these transforms to the outline last to first: the ink's left edge and
    // vertical middle move to the origin, x is squeezed there, and the result moves to (left, cy).
    // The squeeze therefore leaves the left edge in place.
    cairo_translate(cr, -ink.x, -(ink.y + ink.h / 2));
    cairo_move_to(cr, 0, 0);
    pango_cairo_layout_path(cr, layout);
    // This undoes the transforms but keeps the outline, since the path is not part of cairo's
    // saved state.
    cairo_restore(cr);
}

}  // namespace

TextExtent MeasureText(cairo_t* cr, const std::string& text, const FontSpec& font) {
    PangoLayout* layout = MakeLayout(cr, text, font);
    const Ink ink = InkOf(layout);
    g_object_unref(layout);
    return {ink.w, ink.h};
}

void CentredTextPath(cairo_t* cr, const std::string& text, const FontSpec& font, double cx, double cy,
                     double maxWidth) {
    PangoLayout* layout = MakeLayout(cr, text, font);
    const Ink ink = InkOf(layout);
    // Ink 300 wide with a limit of 240 gives 0.8 and starts at cx - 120. Narrower text is not
    // stretched, and a limit of 0 means none.
    const double squeeze = (maxWidth > 0.0 && ink.w > maxWidth) ? maxWidth / ink.w : 1.0;
    PathAt(cr, layout, ink, cx - ink.w * squeeze / 2, cy, squeeze);
    g_object_unref(layout);
}

void AlignedTextPath(cairo_t* cr, const std::string& text, const FontSpec& font, double x, double cy,
                     bool alignRight) {
    PangoLayout* layout = MakeLayout(cr, text, font);
    const Ink ink = InkOf(layout);
    PathAt(cr, layout, ink, alignRight ? x - ink.w : x, cy, 1.0);
    g_object_unref(layout);
}

void PrepareFonts() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
    cairo_t* cr = cairo_create(s);
    MeasureText(cr, "0", {"DejaVu Sans", 8});
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

}  // namespace quillmark::art
