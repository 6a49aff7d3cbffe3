/*
 * Packs already encoded PNGs into one icon file: a 6-byte header, a 16-byte directory entry per
 * image, then the image bytes.
 */
#include "assets/art/IcoFile.h"

namespace quillmark::art {

namespace {

// Low byte first, as ICO requires; Put32 builds on this, so 0x12345678 goes out as 78 56 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffffu);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> BuildIco(const std::vector<IconImage>& images) {
    // The count field has 16 bits, so a longer list is refused.
    if (images.empty() || images.size() > 0xffff) return {};
    for (const IconImage& image : images) {
        if (image.png.empty() || image.size < 1 || image.size > 256) return {};
    }
    std::vector<uint8_t> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // type: icon
    Put16(out, static_cast<uint32_t>(images.size()));
    // Image data starts right after the directory: with 7 images, at 6 + 16 * 7 = 118.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const IconImage& image : images) {
        const uint8_t side = image.size == 256 ? 0 : static_cast<uint8_t>(image.size);  // 0 means 256
        out.push_back(side);
        out.push_back(side);
        out.push_back(0);  // no palette
        out.push_back(0);  // reserved
        Put16(out, 1);     // planes
        Put16(out, 32);    // bits per pixel
        Put32(out, static_cast<uint32_t>(image.png.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(image.png.size());
    }
    // Must follow the directory's order, in which the offsets were summed.
    for (const IconImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
    return out;
}

}  // namespace quillmark::art
