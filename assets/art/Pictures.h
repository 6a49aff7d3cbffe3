#pragma once
// Every file the art generator writes: its name exactly as the asset directory spells it,
// and how it is made.

#include <cstdint>
#include <vector>

namespace quillmark::art {

struct PictureFile {
    const char* fileName;
    int width;   // 0 for the icon, which holds several sizes
    int height;
    std::vector<uint8_t> (*make)();  // the encoded file, empty on failure
};

// Biggest first, so the long jobs start at once.
const std::vector<PictureFile>& PictureFiles();

}  // namespace quillmark::art
