#pragma once

#include "assets/art/Canvas.h"

namespace quillmark::art {

// "mobile.PNG", 7995 x 5183: the wooden case, the bay for the plates, the card chute and tray.
void DrawCabinet(Canvas& canvas);

}  // namespace quillmark::art
