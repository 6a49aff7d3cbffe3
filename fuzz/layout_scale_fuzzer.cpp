// The layout-scale file: any text gives no scale or one within 0.25..1.0 (never NaN), and
// the text written for a scale reads back as that scale to the written precision.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "panel/LayoutScale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto scale = quillmark::ParseLayoutScale(text);
    if (!scale) return 0;
    FUZZ_CHECK(!std::isnan(*scale));
    FUZZ_CHECK(*scale >= quillmark::kMinLayoutScale && *scale <= quillmark::kMaxLayoutScale);

    const auto again = quillmark::ParseLayoutScale(quillmark::FormatLayoutScale(*scale));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(std::fabs(*again - *scale) <= 0.0005 + 1e-12);
    FUZZ_CHECK(quillmark::FormatLayoutScale(*again) == quillmark::FormatLayoutScale(*scale));
    return 0;
}
