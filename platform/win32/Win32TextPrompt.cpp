// platform/TextPrompt.h on Win32: a small captioned window with a label, an edit field, OK
// (the default button) and CANCEL, run in a local loop over the disabled owner; the loop
// dispatches every window's messages, so posted steps, timers and sound go on. The dialog
// manager's keyboard handling (Enter, Escape, Tab) comes from IsDialogMessageW.

#include <algorithm>
#include <string>

#include "platform/TextPrompt.h"
#include "platform/win32/Win32WindowRecord.h"

namespace quillmark::platform {

namespace {

// Asks for one line of text and blocks until it is accepted or dismissed. AskForText builds the
// window and runs a message loop; the window procedure only records the outcome in a PromptRun on
// AskForText's stack, and the loop ends once it sees done. The window must therefore be gone
// before AskForText returns. Dismissal, failed creation and a program quit all give the
// default-built answer.
constexpr wchar_t kPromptClass[] = L"QuillmarkTextPrompt";
constexpr int kClientWidth = 414;
constexpr int kClientHeight = 170;
// Differs from IDOK (1) and IDCANCEL (2), so the edit field's own WM_COMMAND notifications match
// neither button.
constexpr int kEditId = 100;

struct PromptRun {
    HWND edit = nullptr;
    bool done = false;
    bool accepted = false;
    std::u16string text;
};

LRESULT CALLBACK PromptProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record arrives as the creation parameter and is stored here. Messages sent before this
    // one find null and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* run = reinterpret_cast<PromptRun*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (run == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                const int length = GetWindowTextLengthW(run->edit);
                // One unit more for the terminator GetWindowTextW writes: "abc" gives length 3, a
                // buffer of 4 and got 3.
                std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
                const int got = GetWindowTextW(run->edit, text.data(), length + 1);
                run->text = win32windows::FromWide(text.data(), static_cast<std::size_t>(std::max(got, 0)));
                run->accepted = true;
                run->done = true;
            } else if (LOWORD(wParam) == IDCANCEL) {
                run->done = true;
            }
            return 0;
        case DM_GETDEFID:
            // On Enter, IsDialogMessageW asks for the default button; this answer makes it send
            // IDOK.
            return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_CLOSE:
            run->done = true;  // the window goes when the loop has ended
            return 0;
        case WM_DESTROY:
            run->done = true;  // gone with its owner
            break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Null when the metrics cannot be read; the controls then keep the system font. The caller deletes
// the result.
HFONT DialogFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

HWND Child(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style, DWORD exStyle, int id, int x,
           int y, int width, int height, HFONT font) {
    HWND child = CreateWindowExW(exStyle, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (child != nullptr && font != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

}  // namespace

TextPromptAnswer AskForText(WindowHandle owner, const TextPrompt& prompt) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!win32windows::RegisterWindowClass(kPromptClass, PromptProc,
                                           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)))) {
        return {};
    }
    const NativeWindow* parent = win32windows::LiveWindow(owner);
    HWND ownerHwnd = parent != nullptr && !parent->destroying ? parent->hwnd : nullptr;

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // Grows the client area by caption and borders, which moves left and top below zero, so the
    // outer size is taken from differences.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // The area to centre in. An owner from 100 to 900 and a width of 420 give x = 290, leaving 190
    // on either side.
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (ownerHwnd != nullptr) GetWindowRect(ownerHwnd, &over);

    PromptRun run;
    const std::wstring caption = win32windows::Wide(prompt.caption);
    HWND dialog = CreateWindowExW(exStyle, kPromptClass, caption.c_str(), style, (over.left + over.right - width) / 2,
                                  (over.top + over.bottom - height) / 2, width, height, ownerHwnd, nullptr, instance, &run);
    if (dialog == nullptr) return {};

    HFONT font = DialogFont();
    std::u16string start(prompt.text);
    // EM_SETLIMITTEXT bounds what is typed, not text already in the field, so the start text is
    // cut here.
    if (start.size() > prompt.maxCharacters) start.resize(prompt.maxCharacters);
    Child(dialog, L"STATIC", win32windows::Wide(prompt.label), SS_LEFT | SS_NOPREFIX, 0, -1, 18, 18, 330, 22, font);
    // The creation order of these controls is their Tab order: edit, OK, CANCEL.
    run.edit = Child(dialog, L"EDIT", win32windows::Wide(start), ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP,
                     WS_EX_CLIENTEDGE, kEditId, 18, 46, 360, 28, font);
    Child(dialog, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, IDOK, 98, 92, 92, 30, font);
    Child(dialog, L"BUTTON", L"CANCEL", BS_PUSHBUTTON | WS_TABSTOP, 0, IDCANCEL, 208, 92, 92, 30, font);
    if (run.edit != nullptr) {
        SendMessageW(run.edit, EM_SETLIMITTEXT, static_cast<WPARAM>(prompt.maxCharacters), 0);
    }

    // EnableWindow tells whether the window was disabled before, so FALSE means it was enabled. An
    // owner that was already disabled stays so afterwards.
    const bool ownerWasEnabled = ownerHwnd != nullptr && EnableWindow(ownerHwnd, FALSE) == FALSE;
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    SetFocus(run.edit);
    // Selects the whole start text, so typing replaces it.
    SendMessageW(run.edit, EM_SETSEL, 0, -1);

    MSG message{};
    while (!run.done && !win32windows::QuitRequested()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) break;
        if (got == 0) {
            // GetMessageW has taken WM_QUIT off the queue; unless it is posted again, the outer
            // loop would miss it.
            PostQuitMessage(static_cast<int>(message.wParam));  // for the outer loop
            break;
        }
        // A message the dialog manager has handled must not be dispatched a second time.
        if (IsDialogMessageW(dialog, &message) != FALSE) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The owner takes input again before the dialog goes, so it is the one activated.
    if (ownerHwnd != nullptr && IsWindow(ownerHwnd) != FALSE && ownerWasEnabled) EnableWindow(ownerHwnd, TRUE);
    DestroyWindow(dialog);
    // Deleted after the window, because the controls use the font without owning it.
    if (font != nullptr) DeleteObject(font);
    if (ownerHwnd != nullptr && IsWindow(ownerHwnd) != FALSE) SetForegroundWindow(ownerHwnd);
    if (!run.accepted) return {};
    // OK on an empty field still counts as accepted, with empty text.
    return {true, std::move(run.text)};
}

}  // namespace quillmark::platform
