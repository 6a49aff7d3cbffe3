#pragma once
// The value syntax of card files: how numbers and lists are written and read. Reading
// follows the C library's string-to-number rules (leading white space, optional sign,
// longest number prefix, the rest ignored) but never depends on the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// Fixed-point with six decimals of the value widened to double: 0.42f gives "0.420000".
std::string FormatCardFloat(float value);

// A decimal float; none for no number at all, a value out of the normal float range, or NaN.
std::optional<float> ParseCardFloat(std::string_view text);
// Decimal; a minus sign wraps modulo 2^32; none when the magnitude needs more than 32 bits.
std::optional<uint32_t> ParseCardUnsigned(std::string_view text);
// Decimal, signed 32-bit range.
std::optional<int32_t> ParseCardInt(std::string_view text);

// Items between commas, unchanged. Empty text has no items; one trailing comma adds none.
std::vector<std::string_view> SplitCardList(std::string_view value);

}  // namespace quillmark
