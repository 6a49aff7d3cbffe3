#pragma once
// What a window handle is on Win32, and the registry that tells live windows from gone ones.
// Only platform/win32 includes this header.
//
// Records are never freed: a handle of a destroyed window stays distinct from every later
// window, so a message posted to it before it went can never reach a newer one (HWND values
// are reused by the system, record addresses are not).

#include "platform/win32/Win32Api.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Drawing.h"
#include "platform/MainWindow.h"
#include "platform/ToolWindow.h"
#include "platform/Window.h"

namespace quillmark::platform {

namespace win32windows {
struct ToolControl;
}

struct NativeWindow {
    HWND hwnd = nullptr;  // set once, in WM_NCCREATE, and never changed
    bool isTool = false;
    MainWindowDispatch dispatch = nullptr;     // main windows
    ToolWindowDispatch toolDispatch = nullptr;  // tool windows
    void* context = nullptr;                    // handed back with every event of either
    WindowHandle owner = nullptr;
    PixelSize lastClient;  // the size last reported, so only changes make a size event
    bool sizeReported = false;
    CanvasPtr backBuffer;  // the client's picture between paints (main windows)
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    HBRUSH clientBrush = nullptr;  // tool windows: the client's last paint, under the controls
    std::vector<std::unique_ptr<win32windows::ToolControl>> controls;
    bool destroying = false;  // its destroy event has been dispatched, or is being
    bool live = true;         // GUI thread's view; the registry answers other threads
};

namespace win32windows {

// The class of the main window and of the tool windows.
inline constexpr wchar_t kMainWindowClass[] = L"QuillmarkLayoutPreviewWindow";
inline constexpr wchar_t kToolWindowClass[] = L"QuillmarkToolWindow";

// Registers a window class of this program (cursor: the arrow); true when it is there,
// whether this call made it or an earlier one.
bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background);

// A new record, registered as live.
NativeWindow* NewWindowRecord();
// Takes the record out of the live set; posts to it are refused from now on.
void RetireWindowRecord(NativeWindow* window);
// Whether the handle names a live window; any thread.
bool IsLiveWindow(WindowHandle window);
// The record of a live window, null otherwise; GUI thread.
NativeWindow* LiveWindow(WindowHandle window);
// The record a window procedure was given at creation, null for windows not ours.
NativeWindow* RecordOf(HWND hwnd);
// Stores the record given to CreateWindowExW on the new window; call from WM_NCCREATE.
NativeWindow* AttachRecord(HWND hwnd, LPARAM createParams);
// Posts under the registry's lock, so a window retired meanwhile is never posted to.
bool PostToLiveWindow(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam);

// The window's live record while it still takes events: neither gone nor being destroyed.
NativeWindow* EventTarget(HWND hwnd);

// The destroy message of every window of ours: the destroy event (through `deliver`) once,
// then the record is retired. DestroyWindowNow and the system's own destruction (with the
// owner, the session ending) both come through here.
void FinishWindow(NativeWindow* window, void (*deliver)(NativeWindow*));

// Whether QuitMessageLoop was called, and the code it was given.
bool QuitRequested();
int QuitCode();

// UTF-8 / UTF-16 text for the wide-character API.
std::wstring Wide(std::u16string_view text);
std::wstring WideFromUtf8(std::string_view text);
std::u16string FromWide(const wchar_t* text, std::size_t length);

}  // namespace win32windows
}  // namespace quillmark::platform
