#pragma once
// Strict conversions between UTF-16 (titles in memory) and UTF-8 (the title line of a card
// file). Strict means: no overlong forms, no encoded surrogates, nothing above U+10FFFF,
// no truncated sequence, no unpaired surrogate. A failure gives no result, never a guess.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
std::optional<std::u16string> Utf8ToUtf16(std::string_view bytes);

}  // namespace quillmark
