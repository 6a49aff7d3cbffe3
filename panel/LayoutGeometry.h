#pragma once
// The one mapping between design pixels and client pixels: scale, element rectangles, the
// repaint of one element and the hit test. The canvas origin is the client's top-left
// corner; a client wider or taller than the canvas's aspect shows empty space right or below.

#include <cstdint>

#include "panel/LayoutRoles.h"
#include "platform/Window.h"

namespace quillmark {

// Client pixels per design pixel for the window's client size; 1.0 when that is not positive.
double ViewScale(platform::WindowHandle window);
// The design-to-client scale for a client of this size; 0 for an empty one.
double ViewScaleFor(platform::PixelSize client);

// The element's rectangle in client pixels, shifted right by extraX design pixels (a fader's
// offset; 0 for everything else). An unknown row gives an empty rectangle.
platform::PixelRect ElementClientRect(platform::WindowHandle window, int row, int32_t extraX);

platform::PixelRect GrowRect(const platform::PixelRect& rect, int32_t by);
// Left and top edges inside, right and bottom edges outside.
bool RectContains(const platform::PixelRect& rect, int32_t x, int32_t y);

// Invalidates the element's rectangle grown by 2 pixels, without erasing; with immediate
// the window is painted before this returns.
void InvalidateElement(platform::WindowHandle window, int row, int32_t extraX, bool immediate);

// The topmost row (searching from the last row down) for which roleTest holds and whose
// table rectangle contains the client point; -1 when none. Fader offsets are not applied.
int HitTestElement(platform::WindowHandle window, int32_t clientX, int32_t clientY, RoleTest roleTest);

}  // namespace quillmark
