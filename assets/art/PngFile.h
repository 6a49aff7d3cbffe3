#pragma once
// PNG encoding of a canvas as 8-bit RGBA (colour type 6), straight alpha.

#include <cstdint>
#include <vector>

#include "assets/art/Canvas.h"

namespace quillmark::art {

// Empty on failure.
std::vector<uint8_t> EncodePng(const Canvas& canvas);

}  // namespace quillmark::art
