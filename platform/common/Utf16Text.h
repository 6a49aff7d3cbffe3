#pragma once
// UTF-16, the portable code's text, to and from the UTF-8 the toolkits speak. Only platform
// code includes this header.

#include <string>
#include <string_view>

namespace quillmark::platform {

// A lone surrogate becomes U+FFFD rather than invalid UTF-8, which pango and GTK refuse.
std::string Utf16ToUtf8(std::u16string_view text);
// An invalid byte sequence becomes one U+FFFD per byte it spoils.
std::u16string Utf8ToUtf16(std::string_view text);
// How many leading bytes of text are well-formed UTF-8 (all of them when it is valid).
std::size_t ValidUtf8Prefix(std::string_view text);

}  // namespace quillmark::platform
