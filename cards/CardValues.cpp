#include "cards/CardValues.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace quillmark {
namespace {

// isspace in the C locale.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    return text.substr(i);
}

// Optional sign, then digits; the magnitude, whether it was negative, and none when there is
// no digit or the magnitude exceeds limit.
struct Magnitude {
    uint64_t value;
    bool negative;
};
std::optional<Magnitude> ReadMagnitude(std::string_view text, uint64_t limit) {
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t i = 0;
    uint64_t value = 0;
    bool overflow = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (!overflow) {
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            overflow = value > limit;
        }
        ++i;
    }
    if (i == 0 || overflow) return std::nullopt;
    return Magnitude{value, negative};
}

}  // namespace

std::string FormatCardFloat(float value) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 6);
    if (error != std::errc()) return "0.000000";  // cannot happen: a float needs at most 47 characters
    return std::string(buffer, end);
}

std::optional<float> ParseCardFloat(std::string_view text) {
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars takes a minus of its own; a second sign is no number.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general);
    // Like the C library, a result too small for a normal float is a range error too.
    if (error != std::errc() || std::isnan(value) || std::fpclassify(value) == FP_SUBNORMAL) return std::nullopt;
    return negative ? -value : value;
}

std::optional<uint32_t> ParseCardUnsigned(std::string_view text) {
    const auto magnitude = ReadMagnitude(text, UINT32_MAX);
    if (!magnitude) return std::nullopt;
    const auto value = static_cast<uint32_t>(magnitude->value);
    return magnitude->negative ? static_cast<uint32_t>(0u - value) : value;
}

std::optional<int32_t> ParseCardInt(std::string_view text) {
    const auto magnitude = ReadMagnitude(text, uint64_t{INT32_MAX} + 1);
    if (!magnitude) return std::nullopt;
    if (magnitude->negative) return static_cast<int32_t>(-static_cast<int64_t>(magnitude->value));
    if (magnitude->value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(magnitude->value);
}

std::vector<std::string_view> SplitCardList(std::string_view value) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (start < value.size()) {
        const std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) {
            items.push_back(value.substr(start));
            break;
        }
        items.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

}  // namespace quillmark
