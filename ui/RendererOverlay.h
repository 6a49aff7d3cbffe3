#pragma once
// The overlay drawn over the panel at the end of every paint: the top bar, the card menu
// when it is open, and the card moving into or resting in the slot, in that order.

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark {

struct UiPart;

// frame is the paint's off-screen frame, whose (0, 0) is paintRect's top-left corner, so
// every client rectangle is drawn shifted by (-paintRect.left, -paintRect.top).
void DrawOverlay(UiPart& ui, platform::Canvas* frame, platform::WindowHandle window,
                 const platform::PixelRect& paintRect);

}  // namespace quillmark
