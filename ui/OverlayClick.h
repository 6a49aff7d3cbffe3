#pragma once
// Where a left-button press on the overlay goes: the top bar's buttons, then the card menu
// while it is open. Asked before the panel sees the press. GUI thread only.

#include <cstdint>

#include "platform/Window.h"

namespace quillmark {

// True when the overlay took the press; false sends it on to the panel's controls.
bool HandleOverlayClick(platform::WindowHandle window, int32_t x, int32_t y);

}  // namespace quillmark
