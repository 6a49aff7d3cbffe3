/*
 * Turns picture files into values the art tests can compare: raw bytes, header fields or straight
 * RGBA pixels. The bytes from ReadBytes go either to ParsePngHeader, which needs no decoding, or
 * through the platform decoder into a Picture, which the pixel measurements work on. Failure
 * travels as a value: an unopened file gives no bytes, a bad header stays invalid, and a failed
 * decode gives an empty Picture, which callers must check before using At.
 */
#include "tests/art/ArtFiles.h"

#include <fstream>
#include <iterator>

#include "platform/Drawing.h"

namespace quillmark::art_test {

std::string AssetPath(const std::string& name) { return std::string(PERCUSSOMATIC_ASSET_DIR) + "/" + name; }

// Binary mode and the stream buffer iterators keep each byte as stored, with no newline
// translation and no skipped whitespace.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {
// Each byte is widened before the shift, since a plain uint8_t would promote to signed int. Bytes
// 00 00 01 1C give 284.
uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
}  // namespace

PngHeader ParsePngHeader(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Returned as it is, with valid false, by each refusal below. The smallest accepted size is 8
    // + 8 + 13 + 4 = 33 bytes.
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
    // The IHDR data starts at 16, after the signature, length and type.
    header.width = BigEndian32(data + 16);
    header.height = BigEndian32(data + 20);
    header.bitDepth = data[24];
    header.colourType = data[25];
    header.interlace = data[28];
    return header;
}

Picture DecodePng(const std::string& path) {
    Picture picture;
    const std::vector<uint8_t> bytes = ReadBytes(path);
    const platform::ImagePtr image = platform::DecodePng(bytes.data(), bytes.size());
    if (image == nullptr) return picture;
    picture.width = platform::ImageWidth(image.get());
    picture.height = platform::ImageHeight(image.get());
    for (const uint32_t p : platform::ReadPixels(image.get())) {
        const uint32_t a = p >> 24;
        // Undoes premultiplication, rounding to nearest: c = 64 at a = 128 gives (16320 + 64) /
        // 128 = 128. Zero alpha gives 0 and avoids the division.
        auto straight = [a](uint32_t c) { return static_cast<uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
        picture.pixels.push_back({straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff),
                                  static_cast<uint8_t>(a)});
    }
    return picture;
}

long long CountSeeThroughPixels(const std::string& path) {
    const Picture picture = DecodePng(path);
    // -1 keeps a failed decode apart from a fully opaque picture, which counts 0.
    if (picture.pixels.empty()) return -1;
    long long count = 0;
    for (const Rgba8& p : picture.pixels) count += p.a != 0xff;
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
