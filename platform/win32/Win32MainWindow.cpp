// platform/MainWindow.h on Win32: a WS_POPUP window whose procedure turns the messages into
// the dispatch's events, in the order the system sends them. Sections: start · the window
// procedure · the window · the loop.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/MainWindow.h"
#include "platform/win32/drawing/GdiplusCanvas.h"
#include "platform/win32/Win32WindowRecord.h"

namespace quillmark::platform {

namespace {

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

namespace win32windows {
// Win32ToolWindow.cpp: the tool windows' class.
bool RegisterToolClass();
}  // namespace win32windows

// --- start ---

bool StartWindowing(int&, char**&) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    // No class background: the panel paints every pixel itself.
    if (!win32windows::RegisterWindowClass(win32windows::kMainWindowClass, MainWindowProc, nullptr) ||
        !win32windows::RegisterToolClass()) {
        return false;
    }
    // A desktop without a screen (a service session) has nowhere to show the window.
    return GetSystemMetrics(SM_CXSCREEN) > 0 && GetSystemMetrics(SM_CYSCREEN) > 0;
}

PixelRect PrimaryScreenRect() {
    // The primary monitor's corner is the origin of the virtual screen by definition.
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// --- the window procedure ---

namespace {

bool Dispatch(NativeWindow* w, const MainWindowEvent& event) {
    if (w == nullptr || w->dispatch == nullptr) return false;
    return w->dispatch(w->context, w, event);
}

KeyModifiers KeyStateModifiers(WPARAM keyFlags) {
    return {(GET_KEYSTATE_WPARAM(keyFlags) & MK_SHIFT) != 0, (GET_KEYSTATE_WPARAM(keyFlags) & MK_CONTROL) != 0};
}

KeyModifiers QueuedModifiers() {
    // GetKeyState answers for the message being handled, not for the keyboard now.
    return {(GetKeyState(VK_SHIFT) & 0x8000) != 0, (GetKeyState(VK_CONTROL) & 0x8000) != 0};
}

void ReportSize(NativeWindow* w, PixelSize client) {
    if (w->sizeReported && client == w->lastClient) return;
    w->sizeReported = true;
    w->lastClient = client;
    Dispatch(w, SizeEvent{client});
}

void Paint(NativeWindow* w) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(w->hwnd, &paint);
    if (dc == nullptr) return;
    RECT clientRect{};
    GetClientRect(w->hwnd, &clientRect);
    const int width = clientRect.right - clientRect.left;
    const int height = clientRect.bottom - clientRect.top;
    // The back buffer keeps the whole client between paints: each paint redraws only its
    // rectangle into it, and that rectangle reaches the screen in one copy.
    if (width > 0 && height > 0 &&
        (w->backBuffer == nullptr || ImageWidth(CanvasImage(w->backBuffer.get())) != width ||
         ImageHeight(CanvasImage(w->backBuffer.get())) != height)) {
        w->backBuffer = CreateCanvas(width, height);
        if (w->backBuffer != nullptr) ClearCanvas(w->backBuffer.get(), 0xFF000000u);
    }
    const PixelRect rect{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom};
    if (w->backBuffer != nullptr && rect.right > rect.left && rect.bottom > rect.top) {
        Dispatch(w, PaintEvent{rect, w->backBuffer.get()});
        // The dispatch may have destroyed the window; its buffer went with it then. The
        // paint context is clipped to what was invalid, so only that reaches the screen.
        if (w->backBuffer != nullptr) CopyImageToDeviceContext(dc, CanvasImage(w->backBuffer.get()), 0, 0);
    }
    EndPaint(w->hwnd, &paint);
}

void DeliverDestroy(NativeWindow* w) { Dispatch(w, DestroyEvent{}); }

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) win32windows::AttachRecord(hwnd, lParam);
    NativeWindow* w = win32windows::EventTarget(hwnd);
    if (w == nullptr) {
        if (message == WM_NCDESTROY) {
            if (NativeWindow* gone = win32windows::RecordOf(hwnd)) {
                if (gone->bigIcon != nullptr) ::DestroyIcon(gone->bigIcon);
                if (gone->smallIcon != nullptr) ::DestroyIcon(gone->smallIcon);
                gone->bigIcon = gone->smallIcon = nullptr;
                gone->backBuffer.reset();
            }
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const auto x = [lParam] { return static_cast<int32_t>(GET_X_LPARAM(lParam)); };
    const auto y = [lParam] { return static_cast<int32_t>(GET_Y_LPARAM(lParam)); };
    switch (message) {
        case WM_CREATE:
            Dispatch(w, CreateEvent{});
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) ReportSize(w, {LOWORD(lParam), HIWORD(lParam)});
            return 0;
        case WM_PAINT:
            Paint(w);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            Dispatch(w, LeftPressEvent{x(), y()});
            return 0;
        case WM_LBUTTONUP:
            Dispatch(w, LeftReleaseEvent{x(), y()});
            return 0;
        case WM_MOUSEMOVE:
            Dispatch(w, MouseMoveEvent{x(), y()});
            return 0;
        case WM_MOUSEWHEEL:
            // The wheel's position is in screen pixels already.
            if (Dispatch(w, WheelEvent{GET_WHEEL_DELTA_WPARAM(wParam), KeyStateModifiers(wParam), x(), y()})) return 0;
            break;
        case WM_KEYDOWN:
            // Virtual-key codes are the portable numbering itself.
            if (Dispatch(w, KeyDownEvent{static_cast<uint32_t>(wParam), QueuedModifiers()})) return 0;
            break;
        case WM_TIMER:
            if (Dispatch(w, TimerEvent{static_cast<uint32_t>(wParam)})) return 0;
            break;
        case WM_CLOSE:
            if (!Dispatch(w, CloseEvent{})) DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            win32windows::FinishWindow(w, DeliverDestroy);
            return 0;
        default:
            if (message >= WM_APP && message <= 0xBFFF) {
                Dispatch(w, AppMessageEvent{message, static_cast<uintptr_t>(wParam), static_cast<intptr_t>(lParam)});
                return 0;
            }
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// --- the window ---

WindowHandle CreateMainWindow(const PixelRect& screenRect, std::string_view title, MainWindowDispatch dispatch,
                              void* context) {
    const int32_t width = screenRect.right - screenRect.left;
    const int32_t height = screenRect.bottom - screenRect.top;
    if (width < 1 || height < 1) return nullptr;
    NativeWindow* w = win32windows::NewWindowRecord();
    w->dispatch = dispatch;
    w->context = context;
    const std::wstring text = win32windows::WideFromUtf8(title);
    // No caption, no border, no system menu; hidden until ShowMainWindow.
    HWND hwnd = CreateWindowExW(0, win32windows::kMainWindowClass, text.c_str(), WS_POPUP, screenRect.left,
                                screenRect.top, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), w);
    if (hwnd == nullptr) {
        win32windows::RetireWindowRecord(w);
        return nullptr;
    }
    if (!w->live) return nullptr;  // the create event destroyed it
    // A hidden window gets its first WM_SIZE only when shown on some systems; the contract
    // is a size event before this returns.
    RECT client{};
    GetClientRect(hwnd, &client);
    ReportSize(w, {client.right - client.left, client.bottom - client.top});
    return w->live ? w : nullptr;
}

namespace {

// The icon whose side is nearest `side`; null when there is none.
const Icon* Nearest(std::span<const Icon* const> icons, int side) {
    const Icon* best = nullptr;
    int bestDistance = 0;
    for (const Icon* icon : icons) {
        const Image* picture = IconImage(icon);
        if (picture == nullptr) continue;
        const int distance = std::abs(ImageWidth(picture) - side);
        if (best == nullptr || distance < bestDistance) {
            best = icon;
            bestDistance = distance;
        }
    }
    return best;
}

void ReplaceIcon(NativeWindow* w, HICON& slot, WPARAM kind, const Icon* icon) {
    // A copy: the icon given may go once SetWindowIcons returns, the window's stays.
    HICON made = icon != nullptr && IconHandle(icon) != nullptr ? CopyIcon(IconHandle(icon)) : nullptr;
    if (made == nullptr) return;
    SendMessageW(w->hwnd, WM_SETICON, kind, reinterpret_cast<LPARAM>(made));
    if (slot != nullptr) ::DestroyIcon(slot);
    slot = made;
}

}  // namespace

void SetWindowIcons(WindowHandle window, std::span<const Icon* const> icons) {
    NativeWindow* w = win32windows::LiveWindow(window);
    if (w == nullptr) return;
    // The system keeps the handles it is given, so the window owns its copies.
    ReplaceIcon(w, w->bigIcon, ICON_BIG, Nearest(icons, GetSystemMetrics(SM_CXICON)));
    ReplaceIcon(w, w->smallIcon, ICON_SMALL, Nearest(icons, GetSystemMetrics(SM_CXSMICON)));
}

void ShowMainWindow(WindowHandle window) {
    NativeWindow* w = win32windows::LiveWindow(window);
    if (w == nullptr) return;
    ShowWindow(w->hwnd, SW_SHOW);
    SetForegroundWindow(w->hwnd);
    SetFocus(w->hwnd);
}

// --- the loop ---

int RunMessageLoop() {
    if (win32windows::QuitRequested()) return win32windows::QuitCode();
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return -1;
        if (got == 0) return static_cast<int>(message.wParam);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace quillmark::platform
