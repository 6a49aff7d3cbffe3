#pragma once
// An Xlib window inside another program's window (a plugin host's), showing pictures the
// caller paints and handing back its input as main-window events. It opens a display
// connection of its own, so it runs on whichever thread its owner calls it from, and is
// driven entirely by its owner's calls (a host's idle calls): nothing runs by itself.

#include <cstdint>

#include "platform/Drawing.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"

namespace quillmark::platform::x11 {

struct PanelWindow;

// A child of `parent` (an X window id) of the given size, mapped; null when there is no
// display or no such parent.
PanelWindow* OpenPanelWindow(unsigned long parent, PixelSize size);
void ClosePanelWindow(PanelWindow* window);
unsigned long PanelWindowId(const PanelWindow* window);
void ResizePanelWindow(PanelWindow* window, PixelSize size);

// The next input waiting, as a main-window event (presses, releases and moves of the left
// button, the wheel, keys); false when none is left. Exposures only set `exposed`.
bool NextPanelEvent(PanelWindow* window, MainWindowEvent& event, bool& exposed);

// Copies the picture (client size) to the window, within rect.
void PresentPanel(PanelWindow* window, const Image& picture, const PixelRect& rect);

}  // namespace quillmark::platform::x11
