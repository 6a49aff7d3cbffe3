// PNG decoding: any bytes give no picture or one within the decoder's limits, premultiplied
// (no colour above its alpha), with the very pixels cairo's own reader gives the same file.
// The cairo reader is asked only about files ours accepted, which are small by then. The
// checks the Windows build makes before GDI+ decodes must pass every file this one reads.

#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/Drawing.h"
#include "platform/cairo/PngReader.h"
#include "platform/common/PngChunks.h"
#include "tests/support/CairoReaderPixels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using quillmark::platform::PngLimits;
    quillmark::platform::ImagePtr image = quillmark::platform::DecodePng(data, size);
    if (!image) return 0;
    const int width = quillmark::platform::ImageWidth(image.get());
    const int height = quillmark::platform::ImageHeight(image.get());
    FUZZ_CHECK(width >= 1 && height >= 1);
    FUZZ_CHECK(static_cast<uint32_t>(width) <= PngLimits::kMaxSide && static_cast<uint32_t>(height) <= PngLimits::kMaxSide);

    const std::vector<uint32_t> pixels = quillmark::platform::ReadPixels(image.get());
    FUZZ_CHECK(pixels.size() == static_cast<std::size_t>(width) * height);
    for (uint32_t p : pixels) {
        const uint32_t alpha = p >> 24;
        FUZZ_CHECK(((p >> 16) & 0xFF) <= alpha && ((p >> 8) & 0xFF) <= alpha && (p & 0xFF) <= alpha);
    }

    const quillmark::testing::CairoReaderPicture cairo = quillmark::testing::ReadWithCairo(data, size);
    FUZZ_CHECK(cairo.width == width && cairo.height == height);
    FUZZ_CHECK(cairo.pixels == pixels);

    // The checks made before a more lenient decoder sees the bytes let this file through,
    // and what they hand on decodes to the same picture.
    const std::vector<unsigned char> checked = quillmark::platform::CheckedPngBytes(data, size);
    FUZZ_CHECK(!checked.empty());
    quillmark::platform::ImagePtr again = quillmark::platform::DecodePng(checked.data(), checked.size());
    FUZZ_CHECK(again != nullptr);
    FUZZ_CHECK(quillmark::platform::ReadPixels(again.get()) == pixels);
    return 0;
}
