#pragma once
// The card the renderer plays when it is given none.

#include <string_view>

namespace quillmark::render {

// A version 4 card file, byte for byte as a saved card would be.
extern const std::string_view kDemoCardText;

}  // namespace quillmark::render
