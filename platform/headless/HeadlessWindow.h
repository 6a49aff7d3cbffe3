#pragma once
// Test-facing side of the headless windows (platform/Window.h). A window is a record with a
// screen rectangle (borderless: the client is the whole window); everything the program asks
// of it is recorded here for a test to inspect. Posted messages from every window go into one
// thread-safe queue in posting order, stamped with the steady clock at the moment of posting.
// A window given a dispatch (a main window, platform/headless/HeadlessMainWindow.h) also
// receives the events the system sends on its own: the size event of a resize and the
// destroy event. Sections: set-up · repaint records · timers, capture, lifetime · posted
// messages · event delivery.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/MainWindow.h"
#include "platform/Window.h"

namespace quillmark::platform::headless {

// --- set-up ---

// Forgets every window and record, empties the message queue, clears the key state and the
// capture and sets the screen back to 1920 x 1080. Handles of forgotten windows stay
// distinct from new ones: a stale handle never names a later window.
void ResetHeadlessWindows();

WindowHandle CreateHeadlessWindow(const PixelRect& screenRect);
WindowHandle CreateHeadlessWindow(PixelSize clientSize);  // placed at the screen origin
void SetClientSize(WindowHandle window, PixelSize size);
void SetScreenSize(PixelSize size);
void SetKeyModifiers(KeyModifiers modifiers);

// --- repaint records ---

// Rectangles invalidated since the window was created or its records last cleared, in order.
std::vector<PixelRect> InvalidatedRects(WindowHandle window);
// Times the whole client was invalidated.
int WholeClientInvalidations(WindowHandle window);
int PaintNowCount(WindowHandle window);
// Every MoveWindowTo call, as the requested screen rectangle.
std::vector<PixelRect> WindowMoves(WindowHandle window);
// Clears the repaint and move records of one window (timers and size stay).
void ClearWindowRecords(WindowHandle window);

// --- timers, capture, lifetime ---

// Period of the running timer with this id, none when it is not set.
std::optional<uint32_t> TimerPeriod(WindowHandle window, uint32_t timerId);
WindowHandle MouseCaptureOwner();
bool WasDestroyed(WindowHandle window);
// Exit code of the last QuitMessageLoop, none when it was not called.
std::optional<int> QuitExitCode();

// --- posted messages ---

struct PostedMessage {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::chrono::steady_clock::time_point postedAt{};
};

// Removes and returns every queued message, oldest first.
std::vector<PostedMessage> TakePostedMessages();
// Removes and returns the oldest queued message; none when the queue is empty.
std::optional<PostedMessage> PopPostedMessage();
std::size_t PostedMessageCount();
// Blocks until at least `count` messages are queued or the timeout passes; whether they are.
bool WaitForPostedMessages(std::size_t count, std::chrono::milliseconds timeout);
// Posts refused because the target window did not exist.
std::size_t RefusedPostCount();

// --- event delivery ---

// The dispatch that receives the window's events, with the context it is handed back; a
// record starts without one.
void SetWindowDispatch(WindowHandle window, MainWindowDispatch dispatch, void* context);
// Null for a window without one, or one that is gone.
MainWindowDispatch WindowDispatch(WindowHandle window);
void* WindowDispatchContext(WindowHandle window);

}  // namespace quillmark::platform::headless
