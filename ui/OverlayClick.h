#pragma once
// Where a left-button press on the overlay goes: the top bar's buttons, then the card menu
// while it is open. Asked before the panel sees the press. GUI thread only.

#include <cstdint>

#include "platform/Window.h"

namespace quillmark {

struct UiPart;

// True when the overlay took the press; false sends it on to the panel's controls.
bool HandleOverlayClick(UiPart& ui, platform::WindowHandle window, int32_t x, int32_t y);

}  // namespace quillmark
