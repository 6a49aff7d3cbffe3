#pragma once
// Reading the generated pictures for the art tests: the PNG header parsed by hand (no
// decoding needed for sizes and formats) and a full decode through the program's own PNG
// decoder where pixels count.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::art_test {

std::string AssetPath(const std::string& name);
std::vector<uint8_t> ReadBytes(const std::string& path);

struct PngHeader {
    bool valid = false;  // signature present and the first chunk a complete IHDR
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};

PngHeader ParsePngHeader(const uint8_t* data, size_t size);

// Straight (not premultiplied) RGBA, 0..255 per channel.
struct Rgba8 {
    uint8_t r, g, b, a;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba8> pixels;  // empty when the file could not be decoded
    const Rgba8& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture DecodePng(const std::string& path);

// Number of pixels that are not fully opaque; -1 when the file cannot be decoded.
long long CountSeeThroughPixels(const std::string& path);

// Rec. 709 luma of the picture laid over a grey of the given level (0..1), 0..1.
double MeanLuminanceOver(const Picture& picture, double background);

}  // namespace quillmark::art_test
