#include "tests/art/ArtFiles.h"

#include <cairo.h>

#include <fstream>
#include <iterator>

namespace quillmark::art_test {

std::string AssetPath(const std::string& name) { return std::string(PERCUSSOMATIC_ASSET_DIR) + "/" + name; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {
uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
}  // namespace

PngHeader ParsePngHeader(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngHeader header;
    // Signature, then the IHDR chunk: length 13, type, 13 data bytes, CRC.
    if (size < 8 + 8 + 13 + 4) return header;
    for (int i = 0; i < 8; ++i) {
        if (data[i] != signature[i]) return header;
    }
    if (BigEndian32(data + 8) != 13 || std::string(reinterpret_cast<const char*>(data + 12), 4) != "IHDR") {
        return header;
    }
    header.valid = true;
    header.width = BigEndian32(data + 16);
    header.height = BigEndian32(data + 20);
    header.bitDepth = data[24];
    header.colourType = data[25];
    header.interlace = data[28];
    return header;
}

Picture DecodePng(const std::string& path) {
    Picture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
                picture.pixels[static_cast<size_t>(y) * picture.width + x] = {
                    straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff), static_cast<uint8_t>(a)};
            }
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

long long CountSeeThroughPixels(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    long long count = -1;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        count = 0;
        // Without an alpha channel cairo decodes to RGB24, which is opaque throughout.
        if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
            const int width = cairo_image_surface_get_width(surface);
            const int height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
                for (int x = 0; x < width; ++x) count += (row[x] >> 24) != 0xff;
            }
        }
    }
    cairo_surface_destroy(surface);
    return count;
}

double MeanLuminanceOver(const Picture& picture, double background) {
    if (picture.pixels.empty()) return 0.0;
    double sum = 0.0;
    for (const Rgba8& p : picture.pixels) {
        const double a = p.a / 255.0;
        const double luma = (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255.0;
        sum += luma * a + background * (1.0 - a);
    }
    return sum / static_cast<double>(picture.pixels.size());
}

}  // namespace quillmark::art_test
