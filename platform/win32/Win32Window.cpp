// platform/Window.h on Win32. Sections: quit state · geometry · repainting · timers ·
// posted messages · mouse and keyboard · lifetime.

#include <atomic>

#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "platform/win32/Win32WindowRecord.h"

namespace quillmark::platform {

using win32windows::LiveWindow;

// --- quit state ---

namespace {
std::atomic<bool> quitRequested{false};
int quitExitCode = 0;
}  // namespace

namespace win32windows {
bool QuitRequested() { return quitRequested.load(); }
int QuitCode() { return quitExitCode; }
}  // namespace win32windows

// --- geometry ---

PixelSize ClientSize(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    RECT client{};
    if (w == nullptr || GetClientRect(w->hwnd, &client) == FALSE) return {};
    return {client.right - client.left, client.bottom - client.top};
}

PixelRect WindowScreenRect(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    RECT frame{};
    if (w == nullptr || GetWindowRect(w->hwnd, &frame) == FALSE) return {};
    return {frame.left, frame.top, frame.right, frame.bottom};
}

PixelSize ScreenSize() {
    const PixelRect screen = PrimaryScreenRect();
    return {screen.right - screen.left, screen.bottom - screen.top};
}

void MoveWindowTo(WindowHandle window, int32_t left, int32_t top, int32_t width, int32_t height) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr) return;
    // The size event of a changed size is sent from inside SetWindowPos, before it returns.
    SetWindowPos(w->hwnd, nullptr, left, top, width < 1 ? 1 : width, height < 1 ? 1 : height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// --- repainting ---

namespace {

// Tool windows paint under their controls (they do not clip their children), so the
// controls in a repainted part are repainted after them.
constexpr UINT kInvalidate = RDW_INVALIDATE | RDW_NOERASE | RDW_ALLCHILDREN;

}  // namespace

void InvalidateWindowRect(WindowHandle window, const PixelRect& rect) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    RedrawWindow(w->hwnd, &r, nullptr, kInvalidate);
}

void InvalidateWindowClient(WindowHandle window) {
    if (NativeWindow* w = LiveWindow(window)) RedrawWindow(w->hwnd, nullptr, nullptr, kInvalidate);
}

void PaintWindowNow(WindowHandle window) {
    if (NativeWindow* w = LiveWindow(window)) UpdateWindow(w->hwnd);
}

// --- timers ---

void SetWindowTimer(WindowHandle window, uint32_t timerId, uint32_t periodMs) {
    // SetTimer with an id the window already uses replaces that timer.
    if (NativeWindow* w = LiveWindow(window)) SetTimer(w->hwnd, timerId, periodMs, nullptr);
}

void KillWindowTimer(WindowHandle window, uint32_t timerId) {
    if (NativeWindow* w = LiveWindow(window)) KillTimer(w->hwnd, timerId);
}

// --- posted messages ---

bool PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return win32windows::PostToLiveWindow(window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

bool WindowExists(WindowHandle window) { return win32windows::IsLiveWindow(window); }

// --- mouse and keyboard ---

void CaptureMouse(WindowHandle window) {
    if (NativeWindow* w = LiveWindow(window)) SetCapture(w->hwnd);
}

void ReleaseMouseCapture() { ReleaseCapture(); }

KeyModifiers CurrentKeyModifiers() {
    const auto held = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
    return {held(VK_SHIFT), held(VK_CONTROL)};
}

// --- lifetime ---

void DestroyWindowNow(WindowHandle window) {
    NativeWindow* w = LiveWindow(window);
    if (w == nullptr || w->destroying) return;
    // WM_DESTROY delivers the destroy event from inside DestroyWindow (win32windows::FinishWindow).
    DestroyWindow(w->hwnd);
}

void QuitMessageLoop(int exitCode) {
    quitExitCode = exitCode;
    const bool already = quitRequested.exchange(true);
    if (!already) PostQuitMessage(exitCode);
}

}  // namespace quillmark::platform
