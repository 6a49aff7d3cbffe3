/*
 * Hands out window records and decides whether a handle still names a live window. A record starts
 * out live, receives events through Dispatch and is later retired: its address leaves the live
 * list while the record itself stays owned. The live list is shared between threads under one
 * mutex, whereas the fields inside a record belong to the GUI thread.
 */
#include "platform/gtk/GtkWindowRecord.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace quillmark::platform::gtkwindows {

namespace {

struct Registry {
    std::mutex mutex;  // other threads ask IsLiveWindow while the GUI thread retires
    std::vector<std::unique_ptr<NativeWindow>> all;
    std::vector<NativeWindow*> live;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

NativeWindow* NewWindowRecord() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.all.push_back(std::make_unique<NativeWindow>());
    // The record is allocated on its own, so growing either vector never moves it and handles
    // already given out stay valid.
    r.live.push_back(r.all.back().get());
    return r.all.back().get();
}

void RetireWindowRecord(NativeWindow* window) {
    if (window == nullptr) return;
    window->live = false;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.live.erase(std::remove(r.live.begin(), r.live.end(), window), r.live.end());
}

bool IsLiveWindow(WindowHandle window) {
    if (window == nullptr) return false;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Compares addresses without dereferencing the handle, so a stale or unknown one can be asked
    // about.
    return std::find(r.live.begin(), r.live.end(), window) != r.live.end();
}

NativeWindow* LiveWindow(WindowHandle window) {
    // Only the GUI thread retires records, so its own flag is enough here once the handle
    // is known to be one of ours.
    if (!IsLiveWindow(window)) return nullptr;
    return window->live ? window : nullptr;
}

bool Dispatch(NativeWindow* window, const MainWindowEvent& event) {
    if (window == nullptr || window->dispatch == nullptr) return false;
    return window->dispatch(window->context, window, event);
}

void KillAllTimers(NativeWindow* window) {
    for (const auto& [id, source] : window->timers) g_source_remove(source);
    window->timers.clear();
}

void OnToolkitDestroy(GtkWidget*, gpointer data) {
    auto* w = static_cast<NativeWindow*>(data);
    if (!w->live || w->destroying) return;
    // Set before the dispatch, so a DestroyWindowNow from inside the handler returns at once;
    // retiring waits until the handler, which still finds the window live, is done.
    w->destroying = true;
    Dispatch(w, DestroyEvent{});
    KillAllTimers(w);
    RetireWindowRecord(w);
    w->toplevel = nullptr;
    w->area = nullptr;
}

}  // namespace quillmark::platform::gtkwindows
