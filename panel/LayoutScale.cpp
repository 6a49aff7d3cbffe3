#include "panel/LayoutScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "panel/LayoutTable.h"
#include "platform/Files.h"

namespace quillmark {

namespace {

// Our own file is five bytes; anything this large was not written by us.
constexpr std::size_t kScaleFileReadLimit = 4096;

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double ClampScale(double value) {
    if (value < kMinLayoutScale) return kMinLayoutScale;
    return value < kMaxLayoutScale ? value : kMaxLayoutScale;
}

// For a decimal number too large or too small for a double: whether it was too large. The
// C library reads the first as infinity and the second as (nearly) zero; deciding by the
// decimal order of the leading digit is enough, the two cases lie hundreds of orders apart.
bool DecimalOverflows(std::string_view number) {
    std::size_t i = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    long long leadingZerosAfterPoint = 0;
    long long integerDigits = 0;
    for (; i < number.size(); ++i) {
        const char c = number[i];
        if (c == '.') {
            afterPoint = true;
        } else if (IsDigit(c)) {
            if (!afterPoint) {
                if (seenNonZero || c != '0') ++integerDigits;
            } else if (!seenNonZero && integerDigits == 0 && c == '0') {
                ++leadingZerosAfterPoint;
            }
            if (c != '0') seenNonZero = true;
        } else {
            break;
        }
    }
    long long order = integerDigits > 0 ? integerDigits - 1 : -(leadingZerosAfterPoint + 1);
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
        long long exponent = 0;
        for (; i < number.size() && IsDigit(number[i]); ++i) {
            if (exponent < 1000000) exponent = exponent * 10 + (number[i] - '0');
        }
        order += negative ? -exponent : exponent;
    }
    return order > 0;
}

}  // namespace

std::optional<double> ParseLayoutScale(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    // from_chars never takes a sign of its own here: the one above was already consumed.
    if (first == last || *first == '+' || *first == '-') return std::nullopt;

    double value = 0.0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        const bool overflow = DecimalOverflows(std::string_view(first, static_cast<std::size_t>(end - first)));
        value = overflow ? HUGE_VAL : 0.0;
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    if (std::isnan(value)) return std::nullopt;
    return ClampScale(negative ? -value : value);
}

std::string FormatLayoutScale(double scale) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, scale, std::chars_format::fixed, 3);
    if (error != std::errc{}) return {};
    return std::string(buffer, end);
}

platform::PixelRect WindowSizeFor(double scale, platform::PixelSize screen) {
    const DesignSize extent = DesignExtent();
    const double availableWidth = screen.width - 40 < 320 ? 320.0 : screen.width - 40.0;
    const double availableHeight = screen.height - 40 < 240 ? 240.0 : screen.height - 40.0;
    double fit = std::min(availableWidth / extent.width, availableHeight / extent.height);
    fit = std::min(fit, 1.0);
    if (fit <= 0.0) fit = 1.0;
    const double s = scale * fit;
    int32_t width = static_cast<int32_t>(extent.width * s + 0.5);
    int32_t height = static_cast<int32_t>(extent.height * s + 0.5);
    if (width < 120) width = 120;
    if (height < 90) height = 90;
    return {0, 0, width, height};
}

platform::PixelRect WindowSizeForScale(double layoutScale) {
    return WindowSizeFor(layoutScale, platform::ScreenSize());
}

double LoadLayoutScale() {
    const platform::FileBytes file = platform::ReadWholeFile(kLayoutScaleFileName, kScaleFileReadLimit);
    if (file.status != platform::FileStatus::ok) return 1.0;
    return ParseLayoutScale(file.bytes).value_or(1.0);
}

void ChangeLayoutScale(double& layoutScale, platform::WindowHandle window, double delta) {
    const double old = layoutScale;
    const double next = ClampScale(old + delta);
    layoutScale = next;
    if (next == old) return;

    // A failed write keeps the previous file whole; the zoom itself goes on regardless.
    platform::WriteFileReplacing(kLayoutScaleFileName, FormatLayoutScale(next));

    const platform::PixelRect frame = platform::WindowScreenRect(window);
    const int32_t cx = frame.left + (frame.right - frame.left) / 2;
    const int32_t cy = frame.top + (frame.bottom - frame.top) / 2;
    const platform::PixelRect size = WindowSizeForScale(next);
    platform::MoveWindowTo(window, cx - size.right / 2, cy - size.bottom / 2, size.right, size.bottom);
}

}  // namespace quillmark
