/*
 * Encodes a canvas as a PNG in memory, one row at a time. Unpremultiply converts a row into a
 * reused buffer, and libpng passes its output to AppendBytes, which extends the result. If libpng
 * reports an error, control jumps back to the setjmp in EncodePng and the caller gets an empty
 * vector.
 */
#include "assets/art/PngFile.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace quillmark::art {

namespace {

// Fast settings: the big plates are tens of megapixels. The Sub filter suits pictures that
// change slowly along a row (brushed metal, wood grain), and decodes quickly.
constexpr int kCompressionLevel = 3;

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but with a null callback libpng would fall back on its own, which
// expects a FILE as the io pointer.
void NoFlush(png_structp) {}

// Premultiplied 0xAARRGGBB to straight R, G, B, A bytes.
void Unpremultiply(const uint32_t* src, int width, uint8_t* dst) {
    for (int x = 0; x < width; ++x) {
        const uint32_t p = src[x];
        const uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xffu;
        uint32_t g = (p >> 8) & 0xffu;
        uint32_t b = p & 0xffu;
        // A fully transparent pixel has no colour to recover, and a is the divisor below.
        if (a == 0) {
            r = g = b = 0;
        } else if (a != 255) {
            // Adding a / 2 rounds to nearest: r = 64 at a = 128 gives (16320 + 64) / 128 = 128.
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
            // A colour above its alpha lands over 255 and would wrap in the byte cast: 130 at
            // alpha 128 gives 259, which would become 3.
            if (r > 255) r = 255;
            if (g > 255) g = 255;
            if (b > 255) b = 255;
        }
        dst[4 * x + 0] = static_cast<uint8_t>(r);
        dst[4 * x + 1] = static_cast<uint8_t>(g);
        dst[4 * x + 2] = static_cast<uint8_t>(b);
        dst[4 * x + 3] = static_cast<uint8_t>(a);
    }
}

}  // namespace

std::vector<uint8_t> EncodePng(const Canvas& canvas) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Created before setjmp, because an error jump out of the lifetime of a C++ object would skip
    // its destructor.
    std::vector<uint8_t> row(static_cast<size_t>(canvas.width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width), static_cast<png_uint_32>(canvas.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_buffer_size(png, 1u << 20);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height; ++y) {
        Unpremultiply(canvas.Row(y), canvas.width, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace quillmark::art
