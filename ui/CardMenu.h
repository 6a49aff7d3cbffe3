#pragma once
// The card menu over the middle of the window: the selected card of the bank with its
// title, arrows to step through the slots, and TITLE, SAVE, LOAD and CANCEL. It belongs to the
// overlay: drawn after the panel, asked about a press before the panel. GUI thread only.

#include <cstdint>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark {

struct UiPart;

// Whether it is open is the UI's cardMenuOpen.

struct CardMenuRects {
    platform::PixelRect panel;
    platform::PixelRect titleBand;
    platform::PixelRect previous;
    platform::PixelRect next;
    platform::PixelRect card;
    platform::PixelRect title;
    platform::PixelRect save;
    platform::PixelRect load;
    platform::PixelRect cancel;
};

// For any client size, the card picture keeping the card's ratio.
CardMenuRects CardMenuLayout(platform::PixelSize client);

// The menu in client pixels, when it is open.
void DrawCardMenu(UiPart& ui, platform::Canvas* canvas, platform::WindowHandle window);

// Only while the menu is open. A press inside the menu's panel is always taken; one outside
// it goes on to the front panel.
bool HandleCardMenuClick(UiPart& ui, platform::WindowHandle window, int32_t x, int32_t y);

// CARDS: opens a closed menu (taking the resting card out of the slot first), closes an open one.
void ToggleCardMenu(UiPart& ui, platform::WindowHandle window);
void CloseCardMenu(UiPart& ui, platform::WindowHandle window);

}  // namespace quillmark
