/*
 * Keeps one record per window and, under a single mutex, two lists: every record made and those
 * still live. A record starts out live, is tied to its HWND by AttachRecord while the window is
 * being created, and leaves the live list in FinishWindow after its destroy event. LiveWindow and
 * PostToLiveWindow look a handle up before dereferencing it, while window procedures reach their
 * record through the HWND's user data.
 */
#include "platform/win32/Win32WindowRecord.h"

#include <algorithm>
#include <mutex>

#include "platform/common/Utf16Text.h"
#include "platform/win32/Win32ToolControl.h"

namespace quillmark::platform::win32windows {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide API speaks UTF-16");

namespace {

struct Registry {
    std::mutex mutex;  // other threads post and ask while the GUI thread retires
    // Only grows; the unique_ptrs keep each record's address fixed when the vector reallocates, so
    // handles and the pointers in `live` stay valid.
    std::vector<std::unique_ptr<NativeWindow>> all;
    std::vector<NativeWindow*> live;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The caller holds the mutex, which is not recursive. Only addresses are compared, so an unknown
// handle is never dereferenced.
bool IsLiveLocked(Registry& r, WindowHandle window) {
    return std::find(r.live.begin(), r.live.end(), window) != r.live.end();
}

}  // namespace

bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

NativeWindow* NewWindowRecord() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.all.push_back(std::make_unique<NativeWindow>());
    r.live.push_back(r.all.back().get());
    return r.all.back().get();
}

void RetireWindowRecord(NativeWindow* window) {
    if (window == nullptr) return;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    window->live = false;
    r.live.erase(std::remove(r.live.begin(), r.live.end(), window), r.live.end());
}

bool IsLiveWindow(WindowHandle window) {
    if (window == nullptr) return false;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return IsLiveLocked(r, window);
}

NativeWindow* LiveWindow(WindowHandle window) {
    // Only the GUI thread retires records, so its own flag is enough once the handle is
    // known to be one of ours.
    if (!IsLiveWindow(window)) return nullptr;
    return window->live ? window : nullptr;
}

NativeWindow* RecordOf(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    return reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

NativeWindow* AttachRecord(HWND hwnd, LPARAM createParams) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(createParams);
    auto* w = static_cast<NativeWindow*>(create->lpCreateParams);
    // Without a record the user data stays zero, and RecordOf then answers null for this window.
    if (w == nullptr) return nullptr;
    w->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    return w;
}

bool PostToLiveWindow(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr) return false;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // hwnd is null between NewWindowRecord and AttachRecord; PostMessageW with a null window would
    // post to the calling thread's own queue instead of failing.
    if (!IsLiveLocked(r, window) || window->hwnd == nullptr) return false;
    return PostMessageW(window->hwnd, message, wParam, lParam) != FALSE;
}

NativeWindow* EventTarget(HWND hwnd) {
    NativeWindow* w = RecordOf(hwnd);
    return (w != nullptr && w->live && !w->destroying) ? w : nullptr;
}

void FinishWindow(NativeWindow* window, void (*deliver)(NativeWindow*)) {
    if (window == nullptr || !window->live || window->destroying) return;
    // Set before `deliver`, so a DestroyWindowNow from inside the handler does nothing. The record
    // is still live then, so LiveWindow keeps answering for it until the handler returns.
    window->destroying = true;
    deliver(window);
    // The system ends the window's timers and capture with it.
    RetireWindowRecord(window);
}

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring WideFromUtf8(std::string_view text) { return Wide(Utf8ToUtf16(text)); }

// `length` counts UTF-16 units, not characters: a surrogate pair is two.
std::u16string FromWide(const wchar_t* text, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace quillmark::platform::win32windows
