#pragma once
// Window services the portable code needs from the windowing system. Every platform build
// (GTK, headless, later Win32) provides all of these functions; the portable code never
// sees the toolkit behind them. Sections: handle and geometry · geometry and placement ·
// repainting · timers · posted messages · mouse and keyboard · lifetime.
//
// All functions except PostAppMessage and WindowExists belong to the GUI thread.

#include <cstdint>

namespace quillmark::platform {

// Each platform defines NativeWindow as it likes; portable code only passes the pointer on.
// nullptr means "no window". A handle may outlive its window: every function below accepts a
// destroyed window and then does nothing (or answers zero/false).
struct NativeWindow;
using WindowHandle = NativeWindow*;

// Pixel rectangle, right and bottom exclusive.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelSize {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// --- geometry and placement ---

// Size of the client area; 0 x 0 for no window.
PixelSize ClientSize(WindowHandle window);
// The window's outer rectangle in screen pixels; all zero for no window.
PixelRect WindowScreenRect(WindowHandle window);
// Size of the primary screen.
PixelSize ScreenSize();
// Moves and resizes the window without changing its stacking order.
void MoveWindowTo(WindowHandle window, int32_t left, int32_t top, int32_t width, int32_t height);

// --- repainting ---

// Marks a client rectangle for the next paint; the background is never erased first.
void InvalidateWindowRect(WindowHandle window, const PixelRect& rect);
// Marks the whole client area for the next paint, without erasing.
void InvalidateWindowClient(WindowHandle window);
// Paints whatever is marked, before returning.
void PaintWindowNow(WindowHandle window);

// --- timers: one per id and window; setting an id again restarts it with the new period ---

void SetWindowTimer(WindowHandle window, uint32_t timerId, uint32_t periodMs);
void KillWindowTimer(WindowHandle window, uint32_t timerId);

// --- posted messages ---

// Queues an application message for the window's GUI thread and returns at once; callable
// from any thread. False (and nothing queued) when the window no longer exists.
bool PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Whether the window still exists; callable from any thread.
bool WindowExists(WindowHandle window);

// --- mouse and keyboard ---

// While captured, moves and the release reach the window even outside it.
void CaptureMouse(WindowHandle window);
void ReleaseMouseCapture();

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
};
// The modifier keys as they are now, not as they were when the current event was queued.
KeyModifiers CurrentKeyModifiers();

// --- lifetime ---

// Destroys the window; its destroy event is delivered before this returns.
void DestroyWindowNow(WindowHandle window);
// Ends the message loop once the current event is handled.
void QuitMessageLoop(int exitCode);

}  // namespace quillmark::platform
