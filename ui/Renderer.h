#pragma once
// The main window's picture: the static scenery scaled once per client size into a cached
// bitmap, the controls drawn over it in their current states at every paint, then the
// overlay. GUI thread only.

#include <cstdint>
#include <string_view>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;
struct UiPart;

// Size handler of the main window (before it invalidates the whole client), and PaintPanel
// when the cache is missing or of another size: scales every static element of the layout
// into a new cache of exactly the client size. An empty client releases the cache.
void RebuildStaticBackground(UiPart& ui, platform::WindowHandle window);

// Paint handler of the main window. paintRect is the area to paint in client pixels; target
// is the window's paint canvas with its origin at the client's top-left corner. Every pixel
// of paintRect (clipped to the client) is written once, from an off-screen frame of that
// size; nothing outside it is touched.
void PaintPanel(UiPart& ui, platform::WindowHandle window, const platform::PixelRect& paintRect,
                platform::Canvas* target);

// End of the message loop, before the drawing platform stops: releases the cache.
void ReleaseStaticBackground(UiPart& ui);

// The cached scenery and the client size it was made for; null and 0 x 0 when there is none.
const platform::Image* StaticBackground(const UiPart& ui);
platform::PixelSize StaticBackgroundSize(const UiPart& ui);

// The picture a row shows in the sequencer's current panel state: its lit picture (or,
// lacking one, its normal picture) when the lit rule holds, else its normal picture. Null
// for a row outside ElementImages or one whose picture did not load.
const platform::Image* ElementImage(const SequencerPart& sequencer, int row);
// The lit rule alone, from the sequencer, panel and held-button state.
bool IsElementLit(const SequencerPart& sequencer, int row);

// A pixel rectangle as the drawing functions take it.
inline platform::DrawRect ToDraw(const platform::PixelRect& r) {
    return {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right - r.left),
            static_cast<double>(r.bottom - r.top)};
}

// Overlay text: "Segoe UI" regular at sizePx pixels in colour argb, centred both ways in rect;
// words wrap at the rectangle's width and a line break starts a new line.
void DrawCenteredText(platform::Canvas* canvas, std::u16string_view text, const platform::PixelRect& rect,
                      double sizePx, uint32_t argb);

// The overlay's buttons: rect filled, a 1-pixel border inside it, the label centred.
void DrawLabelledBox(platform::Canvas* canvas, const platform::PixelRect& rect, uint32_t fillArgb, uint32_t borderArgb,
                     std::u16string_view label, double sizePx, uint32_t labelArgb);

}  // namespace quillmark
