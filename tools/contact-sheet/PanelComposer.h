#pragma once
// Composes the generated pictures the way the panel draws them: the scenery scaled into a
// background, the controls at their client rectangles in a chosen state, and a card in the
// slot. Reads the picture files from a folder; draws with cairo.

#include <cairo.h>

#include <array>
#include <map>
#include <string>

namespace quillmark::contact {

// Decoded pictures by file name; missing files are simply absent.
struct PictureSet {
    ~PictureSet();
    cairo_surface_t* Find(const std::string& name) const;
    std::map<std::string, cairo_surface_t*> surfaces;
};

PictureSet LoadPictures(const std::string& folder);

// What the panel shows.
struct PanelState {
    std::array<std::array<bool, 16>, 6> pattern{};  // holes by line and step
    bool patternView = false;
    bool running = false;
    int currentStep = 0;
    int sequenceLength = 16;
    std::array<bool, 12> instrumentOn{};   // switch A of lines 0..5, then switch B
    std::array<int, 6> faderOffsets{};     // design pixels, 0..650
    double volumeKnob = 0.0;               // 0..1
    double tempoKnob = 0.0;                // 0..1
    bool powerOn = true;
    // The card in the slot: progress 0 (above the window) .. 1 (resting), < 0 for none.
    double cardProgress = -1.0;
    std::string cardTitle;
};

// Draws the whole panel into a width x height area at the context's origin.
void DrawPanel(cairo_t* cr, const PictureSet& pictures, const PanelState& state, int width, int height);

}  // namespace quillmark::contact
