// Images on cairo: PNG decoding (PngReader) and encoding through cairo's libpng stream, pixel access.

#include <cairo.h>

#include <cstring>
#include <string>

#include "platform/Drawing.h"
#include "platform/cairo/CairoHandles.h"
#include "platform/cairo/PngReader.h"

namespace quillmark::platform {

namespace {

// The closure is EncodePng's output vector. cairo hands over the PNG in pieces, in order, so each
// is appended to what is already there.
cairo_status_t AppendToVector(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

bool IsImage(const Image* image) { return image != nullptr && image->surface != nullptr; }

}  // namespace

ImagePtr AdoptSurface(cairo_surface_t* surface) {
    if (surface == nullptr) return nullptr;
    // cairo reports a failed creation through the surface's status rather than a null pointer, and
    // such a surface still has to be destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return ImagePtr(new Image{surface});
}

void DestroyImage(Image* image) {
    if (image == nullptr) return;
    if (image->surface != nullptr) cairo_surface_destroy(image->surface);
    delete image;
}

ImagePtr DecodePng(const void* bytes, std::size_t size) {
    return AdoptSurface(ReadPngSurface(static_cast<const unsigned char*>(bytes), size));
}

ImagePtr DecodeEmbeddedPng(const void* bytes, std::size_t size) {
    return AdoptSurface(ReadPngSurface(static_cast<const unsigned char*>(bytes), size, false));
}

int ImageWidth(const Image* image) {
    return IsImage(image) ? cairo_image_surface_get_width(image->surface) : 0;
}

int ImageHeight(const Image* image) {
    return IsImage(image) ? cairo_image_surface_get_height(image->surface) : 0;
}

uint32_t ReadPixel(const Image* image, int x, int y) {
    // Width and height are 0 for a null or empty image, so every coordinate is turned away here
    // and the code below can use the surface unchecked.
    if (x < 0 || y < 0 || x >= ImageWidth(image) || y >= ImageHeight(image)) return 0;
    // Drawing still pending in cairo must be finished before the pixel memory is read directly.
    cairo_surface_flush(image->surface);
    const unsigned char* row = cairo_image_surface_get_data(image->surface) +
                               static_cast<std::size_t>(y) * cairo_image_surface_get_stride(image->surface);
    uint32_t pixel;
    // ARGB32 pixels are native-endian words with colour premultiplied by alpha: half-transparent
    // pure red reads as 0x80800000, not 0x80FF0000.
    std::memcpy(&pixel, row + 4 * static_cast<std::size_t>(x), sizeof pixel);
    return pixel;
}

std::vector<uint32_t> ReadPixels(const Image* image) {
    const int width = ImageWidth(image);
    const int height = ImageHeight(image);
    std::vector<uint32_t> pixels;
    if (width == 0 || height == 0) return pixels;
    cairo_surface_flush(image->surface);
    const unsigned char* data = cairo_image_surface_get_data(image->surface);
    const std::size_t stride = cairo_image_surface_get_stride(image->surface);
    pixels.resize(static_cast<std::size_t>(width) * height);
    // The stride may be wider than 4 * width bytes, while the result is packed without gaps, so
    // rows are copied one at a time. At width 3, pixel (1, 2) lands at index 2 * 3 + 1 = 7.
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width, data + y * stride,
                    4 * static_cast<std::size_t>(width));
    }
    return pixels;
}

std::vector<uint8_t> EncodePng(const Image* image) {
    std::vector<uint8_t> out;
    if (!IsImage(image)) return out;
    if (cairo_surface_write_to_png_stream(image->surface, AppendToVector, &out) != CAIRO_STATUS_SUCCESS) {
        // Pieces may have arrived before the failure; clearing them makes an empty result the one
        // sign of failure, never a truncated PNG.
        out.clear();
    }
    return out;
}

}  // namespace quillmark::platform
