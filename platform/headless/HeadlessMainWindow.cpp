// platform/MainWindow.h for tests, over the headless window records.

#include "platform/headless/HeadlessMainWindow.h"

#include <map>
#include <mutex>

#include "platform/headless/HeadlessToolWindow.h"
#include "platform/headless/HeadlessWindow.h"

namespace quillmark::platform {

namespace {

struct MainWindowRecord {
    std::string title;
    std::vector<PixelSize> iconSizes;
    bool shown = false;
    CanvasPtr screen;  // what the window shows, kept between paints
};

// The mutex is not recursive, and the dispatch and the idle handler may call back into these
// functions. It is therefore released before either of them runs.
struct MainWindows {
    std::mutex mutex;
    std::map<WindowHandle, MainWindowRecord> records;  // handles are never reused
    headless::LoopIdleHandler idle;
    bool creationFails = false;
};

// Built on first use, so it does not depend on the initialisation order of other files.
MainWindows& State() {
    static MainWindows state;
    return state;
}

}  // namespace

bool StartWindowing(int&, char**&) { return true; }

PixelRect PrimaryScreenRect() {
    const PixelSize screen = ScreenSize();
    return {0, 0, screen.width, screen.height};
}

// An empty or inverted rectangle is refused before any window exists. Otherwise the record and the
// dispatch are in place before the first event, so the create handler can already use the window.
// A rectangle of 100, 50, 900, 650 is followed by a size event of 800 by 600.
WindowHandle CreateMainWindow(const PixelRect& screenRect, std::string_view title, MainWindowDispatch dispatch,
                              void* context) {
    if (screenRect.right <= screenRect.left || screenRect.bottom <= screenRect.top) return nullptr;
    {
        MainWindows& s = State();
        std::lock_guard lock(s.mutex);
        if (s.creationFails) return nullptr;
    }
    WindowHandle window = headless::CreateHeadlessWindow(screenRect);
    {
        MainWindows& s = State();
        std::lock_guard lock(s.mutex);
        s.records[window].title = std::string(title);
    }
    headless::SetWindowDispatch(window, dispatch, context);
    if (dispatch != nullptr) {
        dispatch(context, window, CreateEvent{});
        // The create handler may destroy the window, in which case no size event follows. The size
        // handler may do so too, hence the second check below, which turns the answer into null.
        if (WindowExists(window)) {
            dispatch(context, window, SizeEvent{{screenRect.right - screenRect.left, screenRect.bottom - screenRect.top}});
        }
    }
    return WindowExists(window) ? window : nullptr;
}

void SetWindowIcons(WindowHandle window, std::span<const Icon* const> icons) {
    if (!WindowExists(window)) return;
    std::vector<PixelSize> sizes;
    for (const Icon* icon : icons) {
        // An icon without a picture is skipped, so the recorded list can be shorter than the one
        // given.
        if (const Image* picture = IconImage(icon)) sizes.push_back({ImageWidth(picture), ImageHeight(picture)});
    }
    MainWindows& s = State();
    std::lock_guard lock(s.mutex);
    s.records[window].iconSizes = std::move(sizes);
}

void ShowMainWindow(WindowHandle window) {
    if (!WindowExists(window)) return;
    MainWindows& s = State();
    std::lock_guard lock(s.mutex);
    s.records[window].shown = true;
}

int RunMessageLoop() {
    for (;;) {
        // Checked before each message, so once a quit code is there, messages still queued are
        // left undelivered by this loop.
        if (const std::optional<int> code = headless::QuitExitCode()) return *code;
        if (const std::optional<headless::PostedMessage> m = headless::PopPostedMessage()) {
            headless::DeliverEvent(m->window, AppMessageEvent{m->message, m->wParam, m->lParam});
            continue;
        }
        headless::LoopIdleHandler idle;
        {
            MainWindows& s = State();
            std::lock_guard lock(s.mutex);
            // Calling a copy lets the handler replace itself through SetLoopIdleHandler, which
            // takes the same mutex, without destroying the function that is running.
            idle = s.idle;
        }
        if (!idle || !idle()) return -1;
    }
}

namespace headless {

void SetMainWindowCreationFails(bool fails) {
    MainWindows& s = State();
    std::lock_guard lock(s.mutex);
    s.creationFails = fails;
}

std::string MainWindowTitle(WindowHandle window) {
    MainWindows& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.records.find(window);
    // Looked up with find so that asking about an unknown window adds no record. Records are not
    // erased, so the title can still be read after the window is destroyed.
    return it != s.records.end() ? it->second.title : std::string{};
}

std::vector<PixelSize> MainWindowIconSizes(WindowHandle window) {
    MainWindows& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.records.find(window);
    return it != s.records.end() ? it->second.iconSizes : std::vector<PixelSize>{};
}

bool MainWindowShown(WindowHandle window) {
    MainWindows& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.records.find(window);
    return it != s.records.end() && it->second.shown;
}

bool DeliverEvent(WindowHandle window, const MainWindowEvent& event) {
    const MainWindowDispatch dispatch = WindowDispatch(window);
    if (dispatch == nullptr) return false;
    void* const context = WindowDispatchContext(window);
    // While a modal dialog has taken its input, the user's presses, moves, wheel and keys
    // never reach the window; what the system sends does.
    const bool fromTheUser = std::holds_alternative<LeftPressEvent>(event) || std::holds_alternative<LeftReleaseEvent>(event) ||
                             std::holds_alternative<MouseMoveEvent>(event) || std::holds_alternative<WheelEvent>(event) ||
                             std::holds_alternative<KeyDownEvent>(event);
    if (fromTheUser && !WindowTakesInput(window)) return false;
    const bool taken = dispatch(context, window, event);
    // The default comes after the dispatch has had its say: a handler that takes the close keeps
    // the window, unless it destroys it itself.
    if (!taken && std::holds_alternative<CloseEvent>(event)) DestroyWindowNow(window);
    return taken;
}

// Brings the kept canvas to the client size, clips it to the rectangle and sends a paint event
// through DeliverEvent. The picture is returned whether or not the dispatch took the event. It
// belongs to the window's record, and a later paint at another client size replaces it.
const Image* PaintMainWindow(WindowHandle window, const PixelRect& rect) {
    const PixelSize client = ClientSize(window);
    if (client.width < 1 || client.height < 1) return nullptr;
    Canvas* screen = nullptr;
    {
        MainWindows& s = State();
        std::lock_guard lock(s.mutex);
        MainWindowRecord& record = s.records[window];
        const Image* old = CanvasImage(record.screen.get());
        // A changed client size starts a new canvas, and what earlier paints left is lost.
        if (old == nullptr || ImageWidth(old) != client.width || ImageHeight(old) != client.height) {
            record.screen = CreateCanvas(client.width, client.height);
        }
        // Taken out as a plain pointer so the lock can end before the dispatch runs; the record
        // goes on owning the canvas.
        screen = record.screen.get();
    }
    if (screen == nullptr) return nullptr;
    // Like a system paint, nothing outside the rectangle can change.
    SaveState(screen);
    // The clip takes a corner and a size, not two corners: 10, 20, 50, 60 becomes x 10, y 20,
    // width 40, height 40.
    ClipToRect(screen, {static_cast<double>(rect.left), static_cast<double>(rect.top),
                        static_cast<double>(rect.right - rect.left), static_cast<double>(rect.bottom - rect.top)});
    DeliverEvent(window, PaintEvent{rect, screen});
    // The canvas outlives this call, so a clip left on it would also limit the next paint.
    RestoreState(screen);
    return CanvasImage(screen);
}

const Image* PaintMainWindow(WindowHandle window) {
    const PixelSize client = ClientSize(window);
    return PaintMainWindow(window, PixelRect{0, 0, client.width, client.height});
}

// No time is measured: the period only shows that the timer is set, and each call delivers one
// tick at once.
bool FireTimer(WindowHandle window, uint32_t timerId) {
    if (!TimerPeriod(window, timerId).has_value()) return false;
    DeliverEvent(window, TimerEvent{timerId});
    return true;
}

std::size_t PumpPostedMessages() {
    std::size_t delivered = 0;
    // Each message leaves the queue before it is delivered, so a handler may post more. One that
    // posts a new message every time keeps this loop going.
    while (const std::optional<PostedMessage> m = PopPostedMessage()) {
        if (WindowDispatch(m->window) == nullptr) continue;
        DeliverEvent(m->window, AppMessageEvent{m->message, m->wParam, m->lParam});
        // Counts messages handed to a dispatch, even when it did not take them.
        ++delivered;
    }
    return delivered;
}

void SetLoopIdleHandler(LoopIdleHandler handler) {
    MainWindows& s = State();
    std::lock_guard lock(s.mutex);
    s.idle = std::move(handler);
}

}  // namespace headless
}  // namespace quillmark::platform
