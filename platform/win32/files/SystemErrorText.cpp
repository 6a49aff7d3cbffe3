/*
 * Turns a Win32 error code into one line of text by letting FormatMessageW allocate the message,
 * copying it and trimming its tail.
 */
#include "platform/win32/files/WindowsHeaders.h"

#include "platform/win32/files/SystemErrorText.h"
#include "platform/win32/files/WideText.h"

namespace quillmark::platform {

std::string SystemErrorText(unsigned long error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    // System messages tend to end in a full stop and CR LF; the trimming can also leave nothing,
    // which the figures below then cover.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) return "system error " + std::to_string(error);
    return Narrow(text);
}

}  // namespace quillmark::platform
