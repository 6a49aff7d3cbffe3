#pragma once
// What a window handle is on GTK, and the registry that tells live windows from gone ones.
// Only platform/gtk includes this header.
//
// Records are never freed: a handle of a destroyed window stays distinct from every later
// window, so a message posted to it before it went can never reach a newer one.

#include <gtk/gtk.h>

#include <map>

#include "platform/MainWindow.h"
#include "platform/Window.h"

namespace quillmark::platform {

struct NativeWindow {
    GtkWidget* toplevel = nullptr;
    GtkWidget* area = nullptr;  // the drawing area filling the whole window: the client
    MainWindowDispatch dispatch = nullptr;
    void* context = nullptr;  // handed back with every event
    // Where the window is, as last asked for or last reported by the system, whichever
    // came later. Pointer positions are taken against it, so a drag stays consistent even
    // while a move is still on its way to the display.
    PixelRect screenRect;
    bool destroying = false;  // the destroy event has been dispatched
    bool live = true;         // GUI thread's view; the registry answers other threads
    bool drawn = false;       // a paint has reached the window at least once
    std::map<uint32_t, guint> timers;  // timer id -> GLib source id
};

namespace gtkwindows {

// A new record, registered as live.
NativeWindow* NewWindowRecord();
// Takes the record out of the live set; posts to it are refused from now on.
void RetireWindowRecord(NativeWindow* window);
// Whether the handle names a live window; any thread.
bool IsLiveWindow(WindowHandle window);
// The record of a live window, null otherwise; GUI thread.
NativeWindow* LiveWindow(WindowHandle window);

// Hands an event to the window's dispatch; false when there is none or it did not take it.
bool Dispatch(NativeWindow* window, const MainWindowEvent& event);

// Ends every timer of the window.
void KillAllTimers(NativeWindow* window);

// The "destroy" handler of every toplevel, user data its record. A window the toolkit
// destroys itself (with its owner, or the display went) still dispatches its destroy event
// once; one going through DestroyWindowNow has done so already.
void OnToolkitDestroy(GtkWidget* widget, gpointer data);

// Whether QuitMessageLoop was called, and the code it was given.
bool QuitRequested();
int QuitCode();

}  // namespace gtkwindows
}  // namespace quillmark::platform
