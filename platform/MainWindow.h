#pragma once
// The program's main window and its message loop, as the portable code sees them. The
// window is a borderless popup; everything that happens to it arrives as one typed event at
// a time, in the order the windowing system produced it, at the single dispatch function
// given when the window is made. The other window services (geometry, repainting, timers,
// posting, capture, destroying) are those of platform/Window.h.
// Sections: start · key codes · events · the window · the loop.

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark::platform {

// --- start ---

// Connects to the windowing system; false when there is no display to show windows on.
// Call once, before anything else of this header or of platform/Window.h.
bool StartWindowing(int& argc, char**& argv);

// The primary monitor in screen pixels (its origin need not be 0, 0).
PixelRect PrimaryScreenRect();

// --- key codes: the Windows virtual-key numbering, whatever the platform ---

inline constexpr uint32_t kKeyEscape = 27;
inline constexpr uint32_t kKeyNumpadPlus = 107;
inline constexpr uint32_t kKeyNumpadMinus = 109;
inline constexpr uint32_t kKeyPlus = 187;  // the plus/equals key of the main block
inline constexpr uint32_t kKeyMinus = 189;

// Wheel delta of one notch; a turn away from the user is positive.
inline constexpr int32_t kWheelNotch = 120;

// --- events; positions are client pixels unless named screen ---

struct CreateEvent {};
// Paint `rect`; `canvas` is the window's paint canvas, origin at the client's corner and
// valid during the dispatch only. What is drawn reaches the screen in one copy afterwards.
struct PaintEvent {
    PixelRect rect;
    Canvas* canvas = nullptr;
};
struct SizeEvent {
    PixelSize client;
};
struct LeftPressEvent {
    int32_t x = 0;
    int32_t y = 0;
};
struct LeftReleaseEvent {
    int32_t x = 0;
    int32_t y = 0;
};
struct MouseMoveEvent {
    int32_t x = 0;
    int32_t y = 0;
};
struct WheelEvent {
    int32_t delta = 0;  // multiples (or fractions) of kWheelNotch
    KeyModifiers modifiers;
    int32_t screenX = 0;
    int32_t screenY = 0;
};
struct KeyDownEvent {
    uint32_t keyCode = 0;  // virtual-key code; 0 for keys without one
    KeyModifiers modifiers;  // as they were when the key went down
};
struct TimerEvent {
    uint32_t timerId = 0;
};
// A message from PostAppMessage.
struct AppMessageEvent {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};
// The user or the system asks the window to close.
struct CloseEvent {};
// The window is being destroyed: the last event it receives.
struct DestroyEvent {};

using MainWindowEvent = std::variant<CreateEvent, PaintEvent, SizeEvent, LeftPressEvent, LeftReleaseEvent,
                                     MouseMoveEvent, WheelEvent, KeyDownEvent, TimerEvent, AppMessageEvent,
                                     CloseEvent, DestroyEvent>;

// Answers whether it took the event. One it does not take gets the platform's default: a
// close destroys the window; anything else is dropped. `context` is the one given when the
// window was made, unchanged: several machines in one process each reach their own.
using MainWindowDispatch = bool (*)(void* context, WindowHandle window, const MainWindowEvent& event);

// --- the window ---

// Creates the borderless window at screenRect, hidden, titled `title` (UTF-8). The create
// event and then a size event for the client are dispatched before this returns, as are
// the size events of every MoveWindowTo that changes the size. Null when the window cannot
// be made. Every event goes to dispatch with `context`.
WindowHandle CreateMainWindow(const PixelRect& screenRect, std::string_view title, MainWindowDispatch dispatch,
                              void* context);

// The pictures the system shows for the window (task bar, switcher), smallest first; null
// entries are skipped. The icons may be destroyed once this returns.
void SetWindowIcons(WindowHandle window, std::span<const Icon* const> icons);

// Shows the window and brings it to the front with the keyboard focus. Returns once its first
// frame has been painted where the system paints a new window later (GTK runs the message
// loop for that, at most 2 s), so work that follows does not hold the window back.
void ShowMainWindow(WindowHandle window);

// --- the loop ---

// Dispatches events until QuitMessageLoop; returns the code it was given. Returns at once
// when QuitMessageLoop was called before. -1 when the loop cannot go on.
int RunMessageLoop();

}  // namespace quillmark::platform
