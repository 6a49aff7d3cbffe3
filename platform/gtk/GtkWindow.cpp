// platform/Window.h on GTK 3. Sections: geometry · repainting · timers · posted messages ·
// mouse and keyboard · lifetime.

#include <gtk/gtk.h>

#include <atomic>

#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "platform/gtk/GtkWindowRecord.h"

namespace quillmark::platform {

using gtkwindows::LiveWindow;

namespace {

WindowHandle captureOwner = nullptr;

std::atomic<bool> quitRequested{false};
int quitExitCode = 0;

}  // namespace

namespace gtkwindows {
bool QuitRequested() { return quitRequested.load(); }
int QuitCode() { return quitExitCode; }
}  // namespace gtkwindows

// --- geometry ---

PixelSize ClientSize(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr) return {};
    return {w->screenRect.right - w->screenRect.left, w->screenRect.bottom - w->screenRect.top};
}

PixelRect WindowScreenRect(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    return w != nullptr ? w->screenRect : PixelRect{};
}

PixelSize ScreenSize() {
    const PixelRect screen = PrimaryScreenRect();
    return {screen.right - screen.left, screen.bottom - screen.top};
}

void MoveWindowTo(WindowHandle window, int32_t left, int32_t top, int32_t width, int32_t height) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr) return;
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    const PixelSize before = ClientSize(window);
    w->screenRect = {left, top, left + width, top + height};
    gtk_window_move(GTK_WINDOW(w->toplevel), left, top);
    if (before.width != width || before.height != height) {
        gtk_window_resize(GTK_WINDOW(w->toplevel), width, height);
        // Like the system's own resize, the size event arrives before the call returns, so
        // the caller's next paint already sees the new size.
        gtkwindows::Dispatch(w, SizeEvent{{width, height}});
    }
}

// --- repainting ---

void InvalidateWindowRect(WindowHandle window, const PixelRect& rect) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
    gtk_widget_queue_draw_area(w->area, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void InvalidateWindowClient(WindowHandle window) {
    if (NativeWindow* w = LiveWindow(window)) gtk_widget_queue_draw(w->area);
}

void PaintWindowNow(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr || !gtk_widget_get_realized(w->toplevel)) return;
    // The frame clock would paint at the next frame; a step must show when it sounds.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gtk_widget_get_window(w->toplevel), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// --- timers ---

namespace {

struct TimerTick {
    WindowHandle window;
    uint32_t timerId;
};

gboolean OnTimer(gpointer data) {
    const auto* tick = static_cast<const TimerTick*>(data);
    NativeWindow* w = LiveWindow(tick->window);
    if (w == nullptr) return G_SOURCE_REMOVE;
    const guint self = g_source_get_id(g_main_current_source());
    auto it = w->timers.find(tick->timerId);
    if (it == w->timers.end() || it->second != self) return G_SOURCE_REMOVE;
    gtkwindows::Dispatch(w, TimerEvent{tick->timerId});
    return G_SOURCE_CONTINUE;  // a kill inside the handler has already removed the source
}

void FreeTimerTick(gpointer data) { delete static_cast<TimerTick*>(data); }

}  // namespace

void SetWindowTimer(WindowHandle window, uint32_t timerId, uint32_t periodMs) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr) return;
    KillWindowTimer(window, timerId);
    w->timers[timerId] = g_timeout_add_full(G_PRIORITY_DEFAULT, periodMs, OnTimer, new TimerTick{window, timerId},
                                            FreeTimerTick);
}

void KillWindowTimer(WindowHandle window, uint32_t timerId) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr) return;
    auto it = w->timers.find(timerId);
    if (it == w->timers.end()) return;
    g_source_remove(it->second);
    w->timers.erase(it);
}

// --- posted messages ---

namespace {

struct PostedMessage {
    WindowHandle window;
    AppMessageEvent event;
};

gboolean OnPostedMessage(gpointer data) {
    const auto* posted = static_cast<const PostedMessage*>(data);
    // A message for a window that went meanwhile is dropped.
    if (NativeWindow* w = LiveWindow(posted->window)) gtkwindows::Dispatch(w, posted->event);
    return G_SOURCE_REMOVE;
}

void FreePostedMessage(gpointer data) { delete static_cast<PostedMessage*>(data); }

}  // namespace

bool PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!gtkwindows::IsLiveWindow(window)) return false;
    // Always through the queue, even from the GUI thread itself, so a handler is never
    // entered from inside another. Same priority as input: messages and events keep their
    // order, and both come before repainting.
    g_idle_add_full(G_PRIORITY_DEFAULT, OnPostedMessage, new PostedMessage{window, {message, wParam, lParam}},
                    FreePostedMessage);
    return true;
}

bool WindowExists(WindowHandle window) { return gtkwindows::IsLiveWindow(window); }

// --- mouse and keyboard ---

void CaptureMouse(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr || !gtk_widget_get_realized(w->area)) return;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w->area));
    const GdkGrabStatus status = gdk_seat_grab(seat, gtk_widget_get_window(w->area), GDK_SEAT_CAPABILITY_ALL_POINTING,
                                               FALSE, nullptr, nullptr, nullptr, nullptr);
    // Without the grab the press's own implicit grab still carries the drag while the
    // button is held.
    captureOwner = status == GDK_GRAB_SUCCESS ? window : nullptr;
}

void ReleaseMouseCapture() {
    if (captureOwner == nullptr) return;
    captureOwner = nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (display != nullptr) gdk_seat_ungrab(gdk_display_get_default_seat(display));
}

KeyModifiers CurrentKeyModifiers() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return {};
    const guint state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(display));
    return {(state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0};
}

// --- lifetime ---

void DestroyWindowNow(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr || w->destroying) return;
    w->destroying = true;
    gtkwindows::Dispatch(w, DestroyEvent{});
    if (captureOwner == window) ReleaseMouseCapture();
    gtkwindows::KillAllTimers(w);
    gtkwindows::RetireWindowRecord(w);
    GtkWidget* toplevel = w->toplevel;
    w->toplevel = nullptr;
    w->area = nullptr;
    gtk_widget_destroy(toplevel);
}

void QuitMessageLoop(int exitCode) {
    quitExitCode = exitCode;
    quitRequested.store(true);
    g_main_context_wakeup(nullptr);
}

}  // namespace quillmark::platform
