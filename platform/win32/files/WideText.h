#pragma once
// The wide strings the Win32 calls take, to and from the UTF-8 the portable code speaks,
// through the one conversion every build shares. Only platform/win32 includes this header.

#include <string>
#include <string_view>

#include "platform/common/Utf16Text.h"

namespace quillmark::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide characters are UTF-16 units");

inline std::wstring Widen(std::string_view utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

inline std::string Narrow(std::wstring_view wide) {
    return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace quillmark::platform
