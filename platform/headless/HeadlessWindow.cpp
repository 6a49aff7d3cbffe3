/*
 * Keeps windows as plain records in memory and notes what the program asks of them, so that a test
 * can read it back. A window's handle is the address of its record, and each call looks the handle
 * up under one shared lock before touching anything. Calls that act on a window need it to be
 * live, while the repaint and move records stay readable after it is destroyed. Events go to a
 * window's dispatch with the lock released, because the handler will usually call back into these
 * functions. A reset sets the old records aside without freeing them.
 */
#include "platform/headless/HeadlessWindow.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessToolWindow.h"

namespace quillmark::platform {

// Destruction sets only a flag and leaves the record in place, so its counts and moves can still
// be inspected until the next reset.
struct NativeWindow {
    PixelRect screenRect;
    bool destroyed = false;
    std::vector<PixelRect> invalidated;
    int wholeClientInvalidations = 0;
    int paintNowCount = 0;
    std::vector<PixelRect> moves;
    // Only a note of what was asked for; nothing here makes a timer fire.
    std::map<uint32_t, uint32_t> timers;  // id -> period
    MainWindowDispatch dispatch = nullptr;
    void* context = nullptr;
};

namespace {

constexpr PixelSize kDefaultScreen{1920, 1080};

// One lock for everything: posts arrive from other threads, the rest from the test thread.
struct HeadlessState {
    // Not recursive: a function holding it must not call another function here that locks, nor a
    // dispatch that might.
    std::mutex mutex;
    // Signalled after each accepted post, for WaitForPostedMessages.
    std::condition_variable posted;
    // Held by pointer so that a record's address, which is its handle, stays the same when the
    // vector grows.
    std::vector<std::unique_ptr<NativeWindow>> windows;
    // Forgotten windows are kept so their addresses are never handed out again.
    std::vector<std::unique_ptr<NativeWindow>> forgotten;
    std::deque<headless::PostedMessage> queue;
    std::size_t refusedPosts = 0;
    PixelSize screen = kDefaultScreen;
    KeyModifiers modifiers;
    WindowHandle capture = nullptr;
    std::optional<int> quitExitCode;
};

HeadlessState& State() {
    static HeadlessState state;
    return state;
}

// The record behind a handle, or null for a handle this platform never made (or forgot).
NativeWindow* Find(HeadlessState& s, WindowHandle window) {
    if (window == nullptr) return nullptr;
    // Compares addresses without following the handle, so a stale or unknown one simply finds
    // nothing.
    for (const auto& w : s.windows) {
        if (w.get() == window) return w.get();
    }
    return nullptr;
}

// Like Find, this expects the caller to hold the lock. The result should not be used once the lock
// is released, since the window may then change or be forgotten.
NativeWindow* FindLive(HeadlessState& s, WindowHandle window) {
    NativeWindow* w = Find(s, window);
    return (w != nullptr && !w->destroyed) ? w : nullptr;
}

}  // namespace

// --- platform/Window.h ---

PixelSize ClientSize(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = FindLive(s, window);
    if (w == nullptr) return {};
    return {w->screenRect.right - w->screenRect.left, w->screenRect.bottom - w->screenRect.top};
}

PixelRect WindowScreenRect(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = FindLive(s, window);
    return w != nullptr ? w->screenRect : PixelRect{};
}

PixelSize ScreenSize() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    return s.screen;
}

void MoveWindowTo(WindowHandle window, int32_t left, int32_t top, int32_t width, int32_t height) {
    HeadlessState& s = State();
    MainWindowDispatch dispatch = nullptr;
    void* context = nullptr;
    // Negative sizes count as zero: left 50 with width -10 gives a right edge of 50.
    const PixelRect rect{left, top, left + std::max(width, 0), top + std::max(height, 0)};
    {
        std::lock_guard lock(s.mutex);
        NativeWindow* w = FindLive(s, window);
        if (w == nullptr) return;
        // Compares sizes only, so a move that keeps the size is recorded but sends no size event.
        const bool resized = rect.right - rect.left != w->screenRect.right - w->screenRect.left ||
                             rect.bottom - rect.top != w->screenRect.bottom - w->screenRect.top;
        w->moves.push_back(rect);
        w->screenRect = rect;
        if (resized) {
            // Copied under the lock and called after it is released. A handler asking for
            // ClientSize, for instance, would otherwise lock the same mutex again.
            dispatch = w->dispatch;
            context = w->context;
        }
    }
    // As on a real system, the size event arrives before the move returns.
    if (dispatch != nullptr) dispatch(context, window, SizeEvent{{rect.right - rect.left, rect.bottom - rect.top}});
}

void InvalidateWindowRect(WindowHandle window, const PixelRect& rect) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Rectangles are kept exactly as given, neither clipped to the client nor merged.
    if (NativeWindow* w = FindLive(s, window)) w->invalidated.push_back(rect);
}

void InvalidateWindowClient(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    if (NativeWindow* w = FindLive(s, window)) ++w->wholeClientInvalidations;
}

void PaintWindowNow(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Counts the request and delivers no paint event.
    if (NativeWindow* w = FindLive(s, window)) ++w->paintNowCount;
}

void SetWindowTimer(WindowHandle window, uint32_t timerId, uint32_t periodMs) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Setting an id that is already running replaces its period.
    if (NativeWindow* w = FindLive(s, window)) w->timers[timerId] = periodMs;
}

void KillWindowTimer(WindowHandle window, uint32_t timerId) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    if (NativeWindow* w = FindLive(s, window)) w->timers.erase(timerId);
}

bool PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    HeadlessState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (FindLive(s, window) == nullptr) {
            // A post to a missing or destroyed window is counted, so a test can tell a late post
            // from one never made.
            ++s.refusedPosts;
            return false;
        }
        // The time is taken while the lock is held, so the stamps follow the order of the queue.
        s.queue.push_back({window, message, wParam, lParam, std::chrono::steady_clock::now()});
    }
    // Signalled after the lock is released, so a woken thread can take it at once. All waiters are
    // woken because each may be waiting for a different count.
    s.posted.notify_all();
    return true;
}

// Still true while the destroy event is being handled, unless the handler destroys the window
// itself.
bool WindowExists(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    return FindLive(s, window) != nullptr;
}

void CaptureMouse(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // A request for a missing window leaves the current capture as it is.
    if (FindLive(s, window) != nullptr) s.capture = window;
}

void ReleaseMouseCapture() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    s.capture = nullptr;
}

KeyModifiers CurrentKeyModifiers() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    return s.modifiers;
}

// Works in three steps: take the dispatch under the lock, send the destroy event without it, then
// lock again and mark the record destroyed. A nested call from the handler finds no dispatch, so
// it marks the window at once and sends no second event.
void DestroyWindowNow(WindowHandle window) {
    HeadlessState& s = State();
    MainWindowDispatch dispatch = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(s.mutex);
        NativeWindow* w = FindLive(s, window);
        if (w == nullptr) return;
        // Taken away first, so a destroy from inside the destroy event does nothing twice.
        std::swap(dispatch, w->dispatch);
        context = w->context;
    }
    // The window still exists while its destroy event is handled.
    if (dispatch != nullptr) dispatch(context, window, DestroyEvent{});
    std::lock_guard lock(s.mutex);
    // Looked up again because the handler may have destroyed the window or reset everything, in
    // which case nothing is left to do.
    NativeWindow* w = FindLive(s, window);
    if (w == nullptr) return;
    w->destroyed = true;
    w->timers.clear();
    // A destroyed window must not remain the capture owner. Messages already posted to it stay in
    // the queue.
    if (s.capture == window) s.capture = nullptr;
}

void QuitMessageLoop(int exitCode) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Only recorded, and a later call overwrites an earlier code.
    s.quitExitCode = exitCode;
}

// --- platform/headless/HeadlessWindow.h ---

namespace headless {

void ResetHeadlessWindows() {
    // Message boxes and tool windows are reset first, before this file's lock is taken. No window
    // receives a destroy event from a reset.
    ResetMessageBoxes();
    ResetToolWindows();
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Moving the pointer leaves the record at its address, so that address stays in use and no new
    // window can be given it. Find searches only the windows list, so the old handle becomes
    // unknown.
    for (auto& w : s.windows) s.forgotten.push_back(std::move(w));
    s.windows.clear();
    s.queue.clear();
    s.refusedPosts = 0;
    s.screen = kDefaultScreen;
    s.modifiers = {};
    s.capture = nullptr;
    s.quitExitCode.reset();
}

WindowHandle CreateHeadlessWindow(const PixelRect& screenRect) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    auto record = std::make_unique<NativeWindow>();
    record->screenRect = screenRect;
    s.windows.push_back(std::move(record));
    // The address does not depend on which list owns the record, so the handle stays the same for
    // the life of the program.
    return s.windows.back().get();
}

WindowHandle CreateHeadlessWindow(PixelSize clientSize) {
    return CreateHeadlessWindow(PixelRect{0, 0, clientSize.width, clientSize.height});
}

// Changes the size quietly: unlike MoveWindowTo, it records no move and sends no size event.
void SetClientSize(WindowHandle window, PixelSize size) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    if (NativeWindow* w = FindLive(s, window)) {
        w->screenRect.right = w->screenRect.left + size.width;
        w->screenRect.bottom = w->screenRect.top + size.height;
    }
}

void SetScreenSize(PixelSize size) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    s.screen = size;
}

void SetKeyModifiers(KeyModifiers modifiers) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    s.modifiers = modifiers;
}

std::vector<PixelRect> InvalidatedRects(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Uses Find rather than FindLive, as do the other repaint and move queries, so a test can
    // check them after the window is destroyed.
    NativeWindow* w = Find(s, window);
    return w != nullptr ? w->invalidated : std::vector<PixelRect>{};
}

int WholeClientInvalidations(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = Find(s, window);
    return w != nullptr ? w->wholeClientInvalidations : 0;
}

int PaintNowCount(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = Find(s, window);
    return w != nullptr ? w->paintNowCount : 0;
}

std::vector<PixelRect> WindowMoves(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = Find(s, window);
    return w != nullptr ? w->moves : std::vector<PixelRect>{};
}

void ClearWindowRecords(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    if (NativeWindow* w = Find(s, window)) {
        w->invalidated.clear();
        w->wholeClientInvalidations = 0;
        w->paintNowCount = 0;
        w->moves.clear();
    }
}

std::optional<uint32_t> TimerPeriod(WindowHandle window, uint32_t timerId) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = FindLive(s, window);
    // A destroyed window has no running timers, so it answers the same as an id that was never
    // set.
    if (w == nullptr) return std::nullopt;
    auto it = w->timers.find(timerId);
    if (it == w->timers.end()) return std::nullopt;
    return it->second;
}

WindowHandle MouseCaptureOwner() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    return s.capture;
}

bool WasDestroyed(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = Find(s, window);
    // False also covers unknown and forgotten handles, so it does not prove that the window is
    // live.
    return w != nullptr && w->destroyed;
}

std::optional<int> QuitExitCode() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    return s.quitExitCode;
}

std::vector<PostedMessage> TakePostedMessages() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Copied and cleared under one lock, so a message posted meanwhile from another thread lands
    // either in this batch or in the next, never lost between them.
    std::vector<PostedMessage> out(s.queue.begin(), s.queue.end());
    s.queue.clear();
    return out;
}

std::optional<PostedMessage> PopPostedMessage() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.queue.empty()) return std::nullopt;
    PostedMessage m = s.queue.front();
    s.queue.pop_front();
    return m;
}

std::size_t PostedMessageCount() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    // Other threads may post right after this returns; use WaitForPostedMessages to wait for a
    // number of messages.
    return s.queue.size();
}

bool WaitForPostedMessages(std::size_t count, std::chrono::milliseconds timeout) {
    HeadlessState& s = State();
    std::unique_lock lock(s.mutex);
    // The lock is released while waiting, so that posts can get in. The condition is tested before
    // the first wait and after every wake-up, so messages already queued count and a false wake-up
    // does no harm. The messages stay in the queue.
    return s.posted.wait_for(lock, timeout, [&] { return s.queue.size() >= count; });
}

std::size_t RefusedPostCount() {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    return s.refusedPosts;
}

// Replaces any earlier dispatch and context together, under one lock. A window that is gone is
// ignored.
void SetWindowDispatch(WindowHandle window, MainWindowDispatch dispatch, void* context) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    if (NativeWindow* w = FindLive(s, window)) {
        w->dispatch = dispatch;
        w->context = context;
    }
}

MainWindowDispatch WindowDispatch(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = FindLive(s, window);
    // Already null while the destroy event is being handled, because DestroyWindowNow takes the
    // dispatch away first.
    return w != nullptr ? w->dispatch : nullptr;
}

void* WindowDispatchContext(WindowHandle window) {
    HeadlessState& s = State();
    std::lock_guard lock(s.mutex);
    NativeWindow* w = FindLive(s, window);
    return w != nullptr ? w->context : nullptr;
}

}  // namespace headless
}  // namespace quillmark::platform
