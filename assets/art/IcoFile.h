#pragma once
// The ICO container: a directory of images, each stored as a complete PNG file.

#include <cstdint>
#include <vector>

namespace quillmark::art {

struct IconImage {
    int size;                  // square, 1..256 pixels
    std::vector<uint8_t> png;  // the encoded image
};

// Empty when an image has no bytes or a size outside 1..256.
std::vector<uint8_t> BuildIco(const std::vector<IconImage>& images);

}  // namespace quillmark::art
