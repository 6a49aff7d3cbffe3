// platform/MainWindow.h on GTK 3: an undecorated toplevel holding one drawing area, whose
// signals become the dispatch's events. Sections: start · signal handlers · the window ·
// the loop.

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cmath>
#include <string>
#include <vector>

#include "platform/MainWindow.h"
#include "platform/cairo/CairoHandles.h"
#include "platform/gtk/GtkKeyCodes.h"
#include "platform/gtk/GtkWindowRecord.h"

namespace quillmark::platform {

using gtkwindows::Dispatch;

// --- start ---

namespace {
// Set by packaging/CMakeLists.txt, where the desktop entry is written.
constexpr char kDesktopId[] = PERCUSSOMATIC_APP_ID;
constexpr char kWindowClass[] = PERCUSSOMATIC_WM_CLASS;
// How long showing the main window waits for its first frame.
constexpr guint kFirstFrameWaitMs = 2000;
}  // namespace

bool StartWindowing(int& argc, char**& argv) {
    // The panel is drawn with cairo alone. Without this GDK probes OpenGL at start-up, which
    // loads the whole GL driver stack (about 50 MB) for nothing. A user's own setting stays.
    g_setenv("GDK_GL", "disable", FALSE);
    // The desktop entry's name and window class: Wayland finds the entry (and its icon) by
    // the program name, X11 docks group windows by their class.
    // (gtk_init derives a class of its own from the name, so the class is set after it.)
    g_set_prgname(kDesktopId);
    if (gtk_init_check(&argc, &argv) == FALSE) return false;
    gdk_set_program_class(kWindowClass);
    return true;
}

PixelRect PrimaryScreenRect() {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return {};
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // X servers without a configured primary output name none; the first one stands in.
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return {};
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    return {area.x, area.y, area.x + area.width, area.y + area.height};
}

// --- signal handlers; user data is the window record ---

namespace {

NativeWindow* Live(gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    return (w->live && !w->destroying) ? w : nullptr;
}

// Pointer positions come from the screen position less the window's recorded corner, so a
// window moved under the pointer never sees it jump (see NativeWindow::screenRect).
int32_t ClientX(const NativeWindow* w, double xRoot) { return static_cast<int32_t>(std::floor(xRoot)) - w->screenRect.left; }
int32_t ClientY(const NativeWindow* w, double yRoot) { return static_cast<int32_t>(std::floor(yRoot)) - w->screenRect.top; }

KeyModifiers ModifiersOf(guint state) { return {(state & GDK_SHIFT_MASK) != 0, (state & GDK_CONTROL_MASK) != 0}; }

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    NativeWindow* w = Live(data);
    if (w == nullptr) return TRUE;
    GdkRectangle clip{};
    if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
    // GDK hands the handler an off-screen buffer and copies it to the window once the
    // handler returns: one copy per paint, never a half-drawn frame.
    CanvasPtr canvas = CanvasOnContext(cr);
    Dispatch(w, PaintEvent{{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height}, canvas.get()});
    w->drawn = true;
    return TRUE;
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
    NativeWindow* w = Live(data);
    // A double click also arrives as a second plain press, which is the one that counts.
    if (w == nullptr || event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
    Dispatch(w, LeftPressEvent{ClientX(w, event->x_root), ClientY(w, event->y_root)});
    return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
    NativeWindow* w = Live(data);
    if (w == nullptr || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    Dispatch(w, LeftReleaseEvent{ClientX(w, event->x_root), ClientY(w, event->y_root)});
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    NativeWindow* w = Live(data);
    if (w == nullptr) return FALSE;
    Dispatch(w, MouseMoveEvent{ClientX(w, event->x_root), ClientY(w, event->y_root)});
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    NativeWindow* w = Live(data);
    if (w == nullptr) return FALSE;
    int32_t delta = 0;
    switch (event->direction) {
        case GDK_SCROLL_UP: delta = kWheelNotch; break;
        case GDK_SCROLL_DOWN: delta = -kWheelNotch; break;
        case GDK_SCROLL_SMOOTH: {
            // One notch of a wheel is a delta of 1.0; a touchpad sends fractions of it.
            gdouble dx = 0.0, dy = 0.0;
            gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
            delta = static_cast<int32_t>(std::lround(-dy * kWheelNotch));
            break;
        }
        default: return FALSE;  // sideways
    }
    if (delta == 0) return FALSE;
    return Dispatch(w, WheelEvent{delta, ModifiersOf(event->state), static_cast<int32_t>(std::floor(event->x_root)),
                                  static_cast<int32_t>(std::floor(event->y_root))})
               ? TRUE
               : FALSE;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    NativeWindow* w = Live(data);
    if (w == nullptr) return FALSE;
    const KeyDownEvent key{gtkkeys::VirtualKeyFor(event->keyval), ModifiersOf(event->state)};
    return Dispatch(w, key) ? TRUE : FALSE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    NativeWindow* w = Live(data);
    if (w == nullptr) return FALSE;
    const PixelRect before = w->screenRect;
    w->screenRect = {event->x, event->y, event->x + event->width, event->y + event->height};
    if (event->width != before.right - before.left || event->height != before.bottom - before.top) {
        Dispatch(w, SizeEvent{{event->width, event->height}});
    }
    return FALSE;
}

void RequestClose(NativeWindow* w) {
    if (w != nullptr && !Dispatch(w, CloseEvent{})) DestroyWindowNow(w);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    RequestClose(Live(data));
    return TRUE;  // the window goes only through DestroyWindowNow
}

// Termination requests (a logout, kill, Ctrl+C in a terminal) close every main window as the
// user would, so the program still ends in order: each clock joined, each sound server
// connection let go. GUI thread only: GLib runs the signal sources on the main context.
std::vector<NativeWindow*>& SignalledWindows() {
    static std::vector<NativeWindow*> windows;
    return windows;
}

bool StillOpen(const NativeWindow* w) { return w->live && !w->destroying; }

gboolean OnTerminationSignal(gpointer) {
    std::vector<NativeWindow*> open;
    for (NativeWindow* w : SignalledWindows()) {
        if (StillOpen(w)) open.push_back(w);
    }
    if (open.empty()) QuitMessageLoop(0);
    // A close may take another window with it; that one is skipped (records are never freed).
    for (NativeWindow* w : open) {
        if (StillOpen(w)) RequestClose(w);
    }
    return G_SOURCE_CONTINUE;
}

void CloseOnTerminationSignals(NativeWindow* w) {
    static const bool installed = [] {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, OnTerminationSignal, nullptr);
        return true;
    }();
    (void)installed;
    std::vector<NativeWindow*>& windows = SignalledWindows();
    std::erase_if(windows, [](const NativeWindow* gone) { return !StillOpen(gone); });
    windows.push_back(w);
}

}  // namespace

// --- the window ---

WindowHandle CreateMainWindow(const PixelRect& screenRect, std::string_view title, MainWindowDispatch dispatch,
                              void* context) {
    const int32_t width = screenRect.right - screenRect.left;
    const int32_t height = screenRect.bottom - screenRect.top;
    if (width < 1 || height < 1 || gdk_display_get_default() == nullptr) return nullptr;

    GtkWidget* toplevel = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (toplevel == nullptr) return nullptr;
    NativeWindow* w = gtkwindows::NewWindowRecord();
    w->toplevel = toplevel;
    w->dispatch = dispatch;
    w->context = context;
    w->screenRect = screenRect;

    GtkWindow* window = GTK_WINDOW(toplevel);
    const std::string titleText(title);
    gtk_window_set_title(window, titleText.c_str());
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_default_size(window, width, height);
    gtk_window_move(window, screenRect.left, screenRect.top);
    // The panel covers every pixel; nothing is drawn under it first.
    gtk_widget_set_app_paintable(toplevel, TRUE);

    w->area = gtk_drawing_area_new();
    gtk_widget_add_events(w->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    gtk_container_add(GTK_CONTAINER(toplevel), w->area);

    g_signal_connect(w->area, "draw", G_CALLBACK(OnDraw), w);
    g_signal_connect(w->area, "button-press-event", G_CALLBACK(OnButtonPress), w);
    g_signal_connect(w->area, "button-release-event", G_CALLBACK(OnButtonRelease), w);
    g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(OnMotion), w);
    g_signal_connect(w->area, "scroll-event", G_CALLBACK(OnScroll), w);
    g_signal_connect(toplevel, "key-press-event", G_CALLBACK(OnKeyPress), w);
    g_signal_connect(toplevel, "configure-event", G_CALLBACK(OnConfigure), w);
    g_signal_connect(toplevel, "delete-event", G_CALLBACK(OnDelete), w);
    g_signal_connect(toplevel, "destroy", G_CALLBACK(gtkwindows::OnToolkitDestroy), w);

    Dispatch(w, CreateEvent{});
    if (w->live) Dispatch(w, SizeEvent{{width, height}});
    if (!w->live) return nullptr;
    CloseOnTerminationSignals(w);
    return w;
}

void SetWindowIcons(WindowHandle window, std::span<const Icon* const> icons) {
    NativeWindow* w = gtkwindows::LiveWindow(window);
    if (w == nullptr) return;
    GList* list = nullptr;
    for (const Icon* icon : icons) {
        const Image* picture = IconImage(icon);
        if (picture == nullptr) continue;
        cairo_surface_flush(picture->surface);
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(picture->surface, 0, 0, ImageWidth(picture), ImageHeight(picture));
        if (pixbuf != nullptr) list = g_list_append(list, pixbuf);
    }
    if (list == nullptr) return;
    gtk_window_set_icon_list(GTK_WINDOW(w->toplevel), list);
    g_list_free_full(list, g_object_unref);
}

void ShowMainWindow(WindowHandle window) {
    NativeWindow* w = gtkwindows::LiveWindow(window);
    if (w == nullptr) return;
    gtk_widget_show_all(w->toplevel);
    gtk_window_present(GTK_WINDOW(w->toplevel));
    // A window just shown has no size yet and is not on screen: its first frame comes from
    // the loop's layout and map. Start-up has work left after that frame, so the loop runs
    // until the frame is drawn (or, when no window manager maps it, a while).
    bool gaveUp = false;
    const guint timeout = g_timeout_add(
        kFirstFrameWaitMs,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &gaveUp);
    while (!gaveUp && !gtkwindows::QuitRequested()) {
        g_main_context_iteration(nullptr, TRUE);
        w = gtkwindows::LiveWindow(window);
        if (w == nullptr || w->drawn) break;
    }
    if (!gaveUp) g_source_remove(timeout);
    if (w != nullptr) gdk_display_flush(gtk_widget_get_display(w->toplevel));
}

// --- the loop ---

int RunMessageLoop() {
    while (!gtkwindows::QuitRequested()) g_main_context_iteration(nullptr, TRUE);
    return gtkwindows::QuitCode();
}

}  // namespace quillmark::platform
