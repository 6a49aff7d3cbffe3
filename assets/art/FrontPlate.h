#pragma once

#include "assets/art/Canvas.h"

namespace quillmark::art {

// "pannello_frontale.png", 5904 x 3472: fader tracks, legends and step numbering.
void DrawFrontPlate(Canvas& canvas);

}  // namespace quillmark::art
