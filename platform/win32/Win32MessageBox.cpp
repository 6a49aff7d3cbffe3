// platform/MessageBox.h on Win32: MessageBoxW, moved over the middle of its owner as it
// opens (the system centres it on the monitor). Its own modal loop keeps dispatching the
// posted messages and timers of every window meanwhile.

#include "platform/MessageBox.h"
#include "platform/win32/Win32WindowRecord.h"

namespace quillmark::platform {

namespace {

// The owner of the box being opened. The hook is the calling thread's, and so is this: a
// box opened on another GUI thread never centres over this one's owner.
thread_local HWND centreOver = nullptr;

LRESULT CALLBACK PlaceBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && centreOver != nullptr) {
        auto* box = reinterpret_cast<HWND>(wParam);
        RECT owner{}, own{};
        if (GetWindowRect(centreOver, &owner) != FALSE && GetWindowRect(box, &own) != FALSE) {
            const int width = own.right - own.left;
            const int height = own.bottom - own.top;
            SetWindowPos(box, nullptr, (owner.left + owner.right - width) / 2, (owner.top + owner.bottom - height) / 2, 0,
                         0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        centreOver = nullptr;  // once: the box's own later activations stay where the user put it
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);  // the first argument is ignored
}

UINT IconFlag(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Information: return MB_ICONINFORMATION;
        case MessageBoxIcon::Warning: return MB_ICONWARNING;
        case MessageBoxIcon::Error: return MB_ICONERROR;
    }
    return MB_ICONINFORMATION;
}

}  // namespace

void ShowMessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, MessageBoxIcon icon) {
    const NativeWindow* parent = win32windows::LiveWindow(owner);
    HWND parentHwnd = parent != nullptr && !parent->destroying ? parent->hwnd : nullptr;
    const std::wstring message = win32windows::Wide(text);
    const std::wstring title = win32windows::Wide(caption);
    HHOOK placing = nullptr;
    if (parentHwnd != nullptr) {
        centreOver = parentHwnd;
        placing = SetWindowsHookExW(WH_CBT, PlaceBox, nullptr, GetCurrentThreadId());
    }
    MessageBoxW(parentHwnd, message.c_str(), title.c_str(), MB_OK | IconFlag(icon) | MB_SETFOREGROUND);
    if (placing != nullptr) UnhookWindowsHookEx(placing);
    centreOver = nullptr;
}

}  // namespace quillmark::platform
