// percussomatic-contact-sheet OUT.png [ASSET_DIR]
// One picture for looking the art over: the panel at the usual window size with keys,
// switches, knobs, faders and a resting card; the slot while a card passes behind its
// front; the panel at half size, unlit; every picture at its own size; and 1:1 views of
// the composed panel where legends meet their controls.

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/contact-sheet/PanelComposer.h"

namespace {

using quillmark::contact::DrawPanel;
using quillmark::contact::PanelState;
using quillmark::contact::PictureSet;

constexpr int kSheetWidth = 2560;
constexpr int kMargin = 32;
constexpr int kWindowWidth = 1618, kWindowHeight = 1040;  // a 1920 x 1080 screen at layout scale 1
constexpr int kDesignWidth = 8019, kDesignHeight = 5153;

void Label(cairo_t* cr, const std::string& text, double x, double y) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 15");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.8);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

PanelState PlayingWithCard() {
    PanelState state;
    // A simple beat: one hole pattern per line.
    const char* rows[6] = {"x...x...x...x...", "....x.......x...", "x.x.x.x.x.x.x.x.",
                           "..x...x...x...xx", "x..x..x...x..x..", "x.....x.x.....x."};
    for (int line = 0; line < 6; ++line) {
        for (int step = 0; step < 16; ++step) state.pattern[line][step] = rows[line][step] == 'x';
    }
    state.patternView = true;
    state.running = true;
    state.currentStep = 4;
    state.sequenceLength = 16;
    state.instrumentOn = {true, true, false, true, true, false, false, true, true, false, false, true};
    state.faderOffsets = {650, 520, 325, 160, 0, 600};
    state.volumeKnob = 0.75;
    state.tempoKnob = 0.4;  // 120 BPM
    state.cardProgress = 1.0;
    state.cardTitle = "Bossa at dawn";
    return state;
}

// Draws the panel as if the window were design-sized, showing only the region at (x, y).
void DesignCrop(cairo_t* cr, const PictureSet& pictures, const PanelState& state, double atX, double atY, int x,
                int y, int w, int h) {
    cairo_save(cr);
    cairo_rectangle(cr, atX, atY, w, h);
    cairo_clip(cr);
    cairo_translate(cr, atX - x, atY - y);
    DrawPanel(cr, pictures, state, kDesignWidth, kDesignHeight);
    cairo_restore(cr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: percussomatic-contact-sheet OUT.png [ASSET_DIR]\n");
        return 2;
    }
    const std::string folder = argc == 3 ? argv[2] : PERCUSSOMATIC_ASSET_DIR;
    const PictureSet pictures = quillmark::contact::LoadPictures(folder);
    if (pictures.surfaces.empty()) {
        std::fprintf(stderr, "percussomatic-contact-sheet: no pictures in %s\n", folder.c_str());
        return 1;
    }

    struct Crop {
        const char* what;
        int x, y, w, h;
    };
    const Crop crops[] = {
        {"1:1 faders, instrument legends, step numbers", 380, 850, 2400, 1100},
        {"1:1 clear column and card reader", 5100, 560, 2480, 1760},
        {"1:1 power, knobs, lamp, transport", 1300, 4240, 2400, 800},
        {"1:1 lengths, card in its tray, name", 5100, 3700, 2480, 1360},
    };
    const char* natives[] = {"bottone_off.PNG", "bottone_on.PNG", "SW_off.PNG", "SW_on.PNG",  "PW_off.PNG",
                             "PW_on.PNG",       "BIN_off.PNG",    "BIN_onPNG.PNG", "rotary.PNG", "slider.PNG",
                             "hole.PNG"};

    int height = kMargin + 40 + kWindowHeight + kMargin + 40 + kWindowHeight / 2 + kMargin + 40 + 400 + kMargin + 40 +
                 2540 + kMargin;
    for (const Crop& c : crops) height += 40 + c.h + kMargin;

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.17);
    cairo_paint(cr);
    double y = kMargin;

    // The usual window, playing in pattern view with a card at rest.
    const PanelState playing = PlayingWithCard();
    Label(cr, "Window 1618 x 1040 (scale 0.2018): pattern view, running, card resting", kMargin, y);
    y += 40;
    cairo_save(cr);
    cairo_translate(cr, kMargin, y);
    DrawPanel(cr, pictures, playing, kWindowWidth, kWindowHeight);
    cairo_restore(cr);
    // The slot while a card slides through it.
    PanelState inserting = playing;
    inserting.cardProgress = 0.55;
    const int slotLeft = static_cast<int>(0.77 * kWindowWidth);
    const int slotWidth = static_cast<int>(0.19 * kWindowWidth);
    Label(cr, "Card mid-way, behind the slot front", kMargin * 2 + kWindowWidth, y - 40);
    cairo_save(cr);
    cairo_rectangle(cr, kMargin * 2 + kWindowWidth, y, slotWidth, kWindowHeight);
    cairo_clip(cr);
    cairo_translate(cr, kMargin * 2 + kWindowWidth - slotLeft, y);
    DrawPanel(cr, pictures, inserting, kWindowWidth, kWindowHeight);
    cairo_restore(cr);
    y += kWindowHeight + kMargin;

    // Half size, stopped, outside pattern view: nothing lit but the power and the switches.
    PanelState idle = playing;
    idle.patternView = false;
    idle.running = false;
    idle.cardProgress = -1.0;
    idle.faderOffsets = {0, 100, 200, 300, 450, 650};
    idle.volumeKnob = 0.0;
    idle.tempoKnob = 1.0;
    Label(cr, "Window 809 x 520 (layout scale 0.5): stopped, pattern view off, knobs at 0 and 1", kMargin, y);
    y += 40;
    cairo_save(cr);
    cairo_translate(cr, kMargin, y);
    DrawPanel(cr, pictures, idle, kWindowWidth / 2, kWindowHeight / 2);
    cairo_restore(cr);
    y += kWindowHeight / 2 + kMargin;

    // Every small picture at its own size.
    Label(cr, "Pictures at native size", kMargin, y);
    y += 40;
    double x = kMargin;
    for (const char* name : natives) {
        cairo_surface_t* s = pictures.Find(name);
        if (s == nullptr) continue;
        cairo_set_source_surface(cr, s, x, y + 30);
        cairo_paint(cr);
        Label(cr, name, x, y);
        x += std::max(cairo_image_surface_get_width(s), 150) + 24;
    }
    y += 400 + kMargin;
    Label(cr, "pounch.PNG and c_scheda.PNG at native size", kMargin, y);
    y += 40;
    x = kMargin;
    for (const char* name : {"pounch.PNG", "c_scheda.PNG"}) {
        cairo_surface_t* s = pictures.Find(name);
        if (s == nullptr) continue;
        cairo_set_source_surface(cr, s, x, y);
        cairo_paint(cr);
        x += cairo_image_surface_get_width(s) + kMargin;
    }
    y += 2540 + kMargin;

    for (const Crop& c : crops) {
        Label(cr, c.what, kMargin, y);
        y += 40;
        DesignCrop(cr, pictures, playing, kMargin, y, c.x, c.y, c.w, c.h);
        y += c.h + kMargin;
    }

    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(sheet, argv[1]);
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "percussomatic-contact-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
