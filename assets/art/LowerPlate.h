#pragma once

#include "assets/art/Canvas.h"

namespace quillmark::art {

// "pannello sotto.PNG", 7325 x 827: power, knobs with scales, lamp, transport and lengths.
void DrawLowerPlate(Canvas& canvas);

}  // namespace quillmark::art
