// PNG decoding: any bytes give no picture or one within the decoder's limits, premultiplied
// (no colour above its alpha), with the very pixels cairo's own reader gives the same file.
// The cairo reader is asked only about files ours accepted, which are small by then.

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/Drawing.h"
#include "platform/cairo/PngReader.h"

namespace {

struct Cursor {
    const uint8_t* bytes;
    std::size_t size;
    std::size_t position;
};

cairo_status_t ReadCursor(void* closure, unsigned char* out, unsigned int length) {
    auto* cursor = static_cast<Cursor*>(closure);
    if (length > cursor->size - cursor->position) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, cursor->bytes + cursor->position, length);
    cursor->position += length;
    return CAIRO_STATUS_SUCCESS;
}

std::vector<uint32_t> CairoPixels(const uint8_t* data, std::size_t size, int& width, int& height) {
    Cursor cursor{data, size, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadCursor, &cursor);
    std::vector<uint32_t> pixels;
    width = height = 0;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
        const unsigned char* base = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(&pixels[static_cast<std::size_t>(y) * width], base + y * stride, 4 * static_cast<std::size_t>(width));
        }
        if (opaque) {
            for (uint32_t& p : pixels) p |= 0xFF000000u;
        }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

}  // namespace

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

    int cairoWidth = 0, cairoHeight = 0;
    const std::vector<uint32_t> cairo = CairoPixels(data, size, cairoWidth, cairoHeight);
    FUZZ_CHECK(cairoWidth == width && cairoHeight == height);
    FUZZ_CHECK(cairo == pixels);
    return 0;
}
