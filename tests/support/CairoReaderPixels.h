#pragma once
// What cairo's own PNG reader makes of a file, as premultiplied ARGB32 words in row order
// (its RGB24 pictures made opaque): the reference the program's PNG reader is held to.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quillmark::testing {

struct CairoReaderPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // empty when cairo refused the file
};

inline CairoReaderPicture ReadWithCairo(const uint8_t* bytes, std::size_t size) {
    struct Cursor {
        const uint8_t* bytes;
        std::size_t size;
        std::size_t position;
    } cursor{bytes, size, 0};
    const auto read = [](void* closure, unsigned char* out, unsigned int length) {
        auto* c = static_cast<Cursor*>(closure);
        if (length > c->size - c->position) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, c->bytes + c->position, length);
        c->position += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &cursor);
    CairoReaderPicture picture;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
        picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            std::memcpy(&picture.pixels[static_cast<std::size_t>(y) * picture.width], data + y * stride,
                        4 * static_cast<std::size_t>(picture.width));
        }
        if (opaque) {
            for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace quillmark::testing
