#pragma once

#include <cstdint>
#include <vector>

#include "assets/art/Canvas.h"

namespace quillmark::art {

// The program icon at one size: a lit step key carrying the machine's initial on the dark
// plate. Small sizes drop the fine shading and keep to whole pixels, so 16 px stays clear.
void DrawIcon(Canvas& canvas);

// "AppIcon.ico": the icon at 16, 24, 32, 48, 64, 128 and 256 pixels, each as PNG.
std::vector<uint8_t> MakeAppIcon();

}  // namespace quillmark::art
