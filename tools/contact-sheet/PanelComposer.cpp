/*
 * Paints the instrument panel into a cairo context from PNG pictures, a layout table and a
 * PanelState. LoadPictures fills a PictureSet, which owns the surfaces and lends them out by name;
 * a picture that did not load is simply not drawn. DrawPanel fits the design to the given size,
 * then paints in a fixed order: scenery, controls in their current state, and last the card with
 * the slot front over it. That order is what makes the card seem to pass behind the slot.
 */
#include "tools/contact-sheet/PanelComposer.h"

#include <pango/pangocairo.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "panel/LayoutTable.h"

namespace quillmark::contact {

namespace {

constexpr double kDegree = M_PI / 180.0;
const char* const kSwitchA[6] = {"sw_001", "sw_002", "sw_003", "sw_004", "sw_005", "sw_006"};
// Position matters: IsLit reads entry i as instrument i + 6, so sw_028 shows instrumentOn[6] and
// sw_017 shows instrumentOn[11].
const char* const kSwitchB[6] = {"sw_028", "sw_026", "sw_024", "sw_022", "sw_020", "sw_017"};

// Each name is both the file name inside the folder and the key in the PictureSet, so a picture
// has to be listed here to be drawn at all.
const char* const kPictureNames[] = {
    "mobile.PNG",  "pannello_frontale.png", "pannello sotto.PNG", "c_scheda.PNG",    "pounch.PNG",
    "hole.PNG",    "bottone_off.PNG",       "bottone_on.PNG",     "SW_off.PNG",      "SW_on.PNG",
    "PW_off.PNG",  "PW_on.PNG",             "BIN_off.PNG",        "BIN_onPNG.PNG",   "rotary.PNG",
    "slider.PNG",
};

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

struct Rect {
    int left, top, right, bottom;
};

// The panel's mapping from design to client pixels.
Rect ClientRect(const LayoutElement& e, double s, int extraX) {
    // Left and top are cut down and right and bottom pushed up by as much as a pixel, so partly
    // covered pixels belong to the control. At s = 0.2, x = 101 and w = 52 give 20 to 31. extraX
    // is added before scaling and is therefore in design units.
    return {static_cast<int>((e.x + extraX) * s), static_cast<int>(e.y * s),
            static_cast<int>((e.x + extraX + e.w) * s + 1.0), static_cast<int>((e.y + e.h) * s + 1.0)};
}

// Padding repeats the picture's edge pixels so that scaling does not fade the borders into
// transparency. Padding also has no end, so the clip is what confines the paint to the target
// rectangle. With replace set, the picture's alpha overwrites what lies beneath instead of
// blending with it.
void DrawStretched(cairo_t* cr, cairo_surface_t* image, double x, double y, double w, double h, bool replace) {
    if (image == nullptr || w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / cairo_image_surface_get_width(image), h / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, replace ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
}

int LineOfStepKey(const char* name, int* step) {
    if (strncasecmp(name, "bottone_", 8) != 0) return -1;
    const int n = std::atoi(name + 8);
    if (n < 1 || n > 96) return -1;
    *step = (n - 1) % 16;
    return (n - 1) / 16;
}

bool IsLit(const LayoutElement& e, const PanelState& state) {
    // Outside pattern view this lamp lights only on the first step of the running sequence.
    if (std::strcmp(e.name, "bin_001") == 0) return state.running && (state.patternView || state.currentStep == 0);
    if (Same(e.name, "sw_007")) return state.running;
    if (Same(e.name, "sw_008")) return state.patternView;
    for (const LengthSwitchEntry& l : LengthSwitchTable) {
        if (Same(e.name, l.name)) return state.sequenceLength == l.steps;
    }
    int step = 0;
    const int line = LineOfStepKey(e.name, &step);
    if (line >= 0) {
        // A key lights only where the pattern has a hole: steadily in pattern view, otherwise just
        // while the running sequence stands on its step.
        return state.pattern[static_cast<size_t>(line)][static_cast<size_t>(step)] &&
               (state.patternView || (state.running && step == state.currentStep));
    }
    for (int i = 0; i < 6; ++i) {
        if (Same(e.name, kSwitchA[i])) return state.instrumentOn[static_cast<size_t>(i)];
        if (Same(e.name, kSwitchB[i])) return state.instrumentOn[static_cast<size_t>(i + 6)];
    }
    if (Same(e.name, "pw_001")) return state.powerOn;
    return false;
}

// DrawPanel makes one pass for elements that satisfy this and one for the rest, so each visible
// element is drawn in exactly one of them.
bool IsScenery(const LayoutElement& e) {
    return std::strcmp(e.type, "ImageToggleButton") != 0 && !Same(e.type, "Slider") && !Same(e.imageOff, "slider.PNG") &&
           std::strcmp(e.name, "rotary_001") != 0 && std::strcmp(e.name, "rotary_002") != 0 &&
           std::strcmp(e.name, "bin_001") != 0;
}

// The card picture as the card menu and the slot draw it: stretched, title, holes.
void DrawCard(cairo_t* cr, const PictureSet& pictures, const PanelState& state, double left, double top, double width,
              double height) {
    DrawStretched(cr, pictures.Find("pounch.PNG"), left, top, width, height, false);
    // Positions on the card are given in a space of 1149 by 3304 and scaled separately in each
    // direction.
    const double sx = width / 1149.0, sy = height / 3304.0;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Consolas Bold");
    pango_font_description_set_absolute_size(font, (0.075 * width + 2) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, state.cardTitle.c_str(), -1);
    const double boxLeft = left + std::trunc(0.07 * width), boxRight = left + width - std::trunc(0.07 * width);
    const double boxTop = top + std::trunc(38 * sy), boxBottom = top + std::trunc(205 * sy);
    // Centring and the ellipsis both work against this width, so a long title is shortened instead
    // of running off the card.
    pango_layout_set_width(layout, static_cast<int>((boxRight - boxLeft) * PANGO_SCALE));
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_move_to(cr, boxLeft, (boxTop + boxBottom) / 2 - th / 2.0);
    cairo_set_source_rgba(cr, 0xD2 / 255.0, 0x12 / 255.0, 0x12 / 255.0, 1.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);

    cairo_surface_t* hole = pictures.Find("hole.PNG");
    const int hw = static_cast<int>(56 * sx + 0.5), hh = static_cast<int>(56 * sy + 0.5);
    for (int line = 0; line < 6; ++line) {
        for (int step = 0; step < 16; ++step) {
            if (!state.pattern[static_cast<size_t>(line)][static_cast<size_t>(step)]) continue;
            // Lines run across the card and steps run upwards: step 0 sits at 3078 and step 15 at
            // 768. Subtracting half the hole's size centres it on that point.
            const double x = left + std::trunc((456 + 107 * line) * sx + 0.5) - hw / 2;
            const double y = top + std::trunc((3078 - 154 * step) * sy + 0.5) - hh / 2;
            DrawStretched(cr, hole, x, y, hw, hh, false);
        }
    }
}

void DrawSlotCard(cairo_t* cr, const PictureSet& pictures, const PanelState& state, int w, int h, double s) {
    const LayoutElement* slot = nullptr;
    for (const LayoutElement& e : LayoutTable) {
        if (Same(e.imageOff, "c_scheda.PNG")) {
            slot = &e;
            break;
        }
    }
    if (slot == nullptr) return;
    // For a 1618 pixel wide window the area spans 1270 to 1529, and the card becomes 150 wide, 431
    // high, with its left edge at 1324.
    const int areaLeft = static_cast<int>(0.785 * w), areaRight = static_cast<int>(0.945 * w);
    const int areaBottom = static_cast<int>(0.91 * h);
    const int cw = static_cast<int>(0.58 * (areaRight - areaLeft));
    const int left = areaLeft + (areaRight - areaLeft - cw) / 2;
    const int ch = static_cast<int>(cw / (1149.0 / 3304.0));
    const Rect slotRect = ClientRect(*slot, s, 0);
    // At the start the card is wholly above the window, its lower edge 8 pixels over the top; at
    // the end its top lies 2 pixels below the slot.
    const double startY = -ch - 8, targetY = slotRect.bottom + 2;
    const double t = std::clamp(state.cardProgress, 0.0, 1.0);
    // Eases in and out, so the card starts and stops gently: a progress of 0.55 puts it about 57%
    // of the way.
    const double y = startY + (targetY - startY) * t * t * (3 - 2 * t);
    cairo_save(cr);
    cairo_rectangle(cr, areaLeft, 0, areaRight - areaLeft, areaBottom);
    cairo_clip(cr);
    DrawCard(cr, pictures, state, left, std::trunc(y), cw, ch);
    cairo_restore(cr);
    // Drawn after the card and outside its clip, so the slot front covers whatever part of the
    // card is passing.
    DrawStretched(cr, pictures.Find("c_scheda.PNG"), slotRect.left, slotRect.top, slotRect.right - slotRect.left,
                  slotRect.bottom - slotRect.top, false);
}

}  // namespace

// Pointers handed out by Find are valid only while the set lives.
PictureSet::~PictureSet() {
    for (auto& [name, surface] : surfaces) cairo_surface_destroy(surface);
}

cairo_surface_t* PictureSet::Find(const std::string& name) const {
    const auto it = surfaces.find(name);
    return it == surfaces.end() ? nullptr : it->second;
}

PictureSet LoadPictures(const std::string& folder) {
    PictureSet set;
    for (const char* name : kPictureNames) {
        cairo_surface_t* s = cairo_image_surface_create_from_png((folder + "/" + name).c_str());
        // cairo reports a missing or unreadable file through the surface's status, not a null
        // pointer; the error surface still has to be released.
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            set.surfaces[name] = s;
        } else {
            cairo_surface_destroy(s);
        }
    }
    return set;
}

void DrawPanel(cairo_t* cr, const PictureSet& pictures, const PanelState& state, int width, int height) {
    const DesignSize extent = DesignExtent();
    // The smaller ratio keeps the whole design visible. For 1618 by 1040 and a design of 8019 by
    // 5153, the width decides, at about 0.2018.
    const double s = std::min(static_cast<double>(width) / extent.width, static_cast<double>(height) / extent.height);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0x0f / 255.0, 0x0f / 255.0, 0x0f / 255.0);
    cairo_paint(cr);

    // Static background: scenery replaces what is under it.
    for (const LayoutElement& e : LayoutTable) {
        if (!e.visible || !IsScenery(e)) continue;
        DrawStretched(cr, pictures.Find(e.imageOff), std::trunc(e.x * s + 0.5), std::trunc(e.y * s + 0.5),
                      std::trunc(e.w * s + 0.5), std::trunc(e.h * s + 0.5), true);
    }
    // Controls in their state, blended over it.
    for (const LayoutElement& e : LayoutTable) {
        if (!e.visible || IsScenery(e)) continue;
        int extra = 0;
        if (Same(e.type, "Slider")) {
            // The number after the first seven characters of the name, less one, selects the
            // fader; a number outside 1 to 6 leaves the slider at its layout position.
            const int line = std::atoi(e.name + 7) - 1;
            if (line >= 0 && line < 6) extra = state.faderOffsets[static_cast<size_t>(line)];
        }
        const Rect r = ClientRect(e, s, extra);
        const bool lit = IsLit(e, state);
        // A lit element with no second picture keeps its resting one; bin_001 is the exception,
        // its lit picture being named here.
        const bool pairLit = lit && (e.imageOn[0] != '\0' || std::strcmp(e.name, "bin_001") == 0);
        const char* image = pairLit ? (std::strcmp(e.name, "bin_001") == 0 ? "BIN_onPNG.PNG" : e.imageOn) : e.imageOff;
        const double rw = r.right - r.left, rh = r.bottom - r.top;
        if (std::strcmp(e.name, "rotary_001") == 0 || std::strcmp(e.name, "rotary_002") == 0) {
            const double value = std::strcmp(e.name, "rotary_002") == 0 ? state.tempoKnob : state.volumeKnob;
            const double cx = (r.left + r.right) * 0.5, cy = (r.top + r.bottom) * 0.5;
            cairo_save(cr);
            // Moves the origin to the knob's centre and back, so it turns in place. Values from 0
            // to 1 cover 300 degrees clockwise; 0.4 gives 120.
            cairo_translate(cr, cx, cy);
            cairo_rotate(cr, value * 300.0 * kDegree);
            cairo_translate(cr, -cx, -cy);
            DrawStretched(cr, pictures.Find(image), r.left, r.top, rw, rh, false);
            cairo_restore(cr);
        } else {
            DrawStretched(cr, pictures.Find(image), r.left, r.top, rw, rh, false);
        }
    }
    // A negative progress means there is no card, whereas 0 already counts as one waiting above
    // the window.
    if (state.cardProgress >= 0) DrawSlotCard(cr, pictures, state, width, height, s);
    cairo_restore(cr);
}

}  // namespace quillmark::contact
