#pragma once
// Test-facing side of the headless main window (platform/MainWindow.h). The window is a
// headless window record (platform/headless/HeadlessWindow.h) with a dispatch; nothing
// happens to it unless the test says so: it delivers events, paints, fires timers and pumps
// the posted messages, each straight into the dispatch on the calling thread.
// Sections: what the program asked for · events · the loop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Drawing.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"

namespace quillmark::platform::headless {

// --- what the program asked for ---

// While set, CreateMainWindow fails (answers null) as a system out of resources would.
void SetMainWindowCreationFails(bool fails);

std::string MainWindowTitle(WindowHandle window);
// Sizes of the icons last given to SetWindowIcons, in the order given.
std::vector<PixelSize> MainWindowIconSizes(WindowHandle window);
bool MainWindowShown(WindowHandle window);

// --- events ---

// Hands the event to the window's dispatch, then applies the default to one it did not
// take (a close destroys the window). Presses, moves, the wheel and keys are dropped while a
// modal run has taken the window's input (platform/headless/HeadlessToolWindow.h). False when the window is gone, has no dispatch or
// the dispatch did not take the event.
bool DeliverEvent(WindowHandle window, const MainWindowEvent& event);

// Paints rect through the dispatch onto the window's screen picture, which keeps what
// earlier paints left, and returns that picture (client size; null when the window is
// gone). Without a rectangle the whole client is painted.
const Image* PaintMainWindow(WindowHandle window, const PixelRect& rect);
const Image* PaintMainWindow(WindowHandle window);

// Delivers the timer's tick when the timer is set; whether it was.
bool FireTimer(WindowHandle window, uint32_t timerId);

// Delivers queued posted messages, oldest first, until the queue is empty (messages posted
// meanwhile included); those for gone windows are dropped. Returns how many were delivered.
std::size_t PumpPostedMessages();

// --- the loop ---

// RunMessageLoop delivers posted messages and, whenever the queue is empty, calls the idle
// handler; the loop ends with -1 when it answers false (or there is none) before a quit.
using LoopIdleHandler = std::function<bool()>;
void SetLoopIdleHandler(LoopIdleHandler handler);

}  // namespace quillmark::platform::headless
