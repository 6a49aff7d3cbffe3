#pragma once

#include "assets/art/Canvas.h"

namespace quillmark::art {

// "pounch.PNG", 883 x 2540: the blank punch card with its title band and hole grid.
void DrawPunchCard(Canvas& canvas);

// "c_scheda.PNG", 1246 x 1580: the front of the card reader; the card passes behind it.
void DrawCardSlot(Canvas& canvas);

}  // namespace quillmark::art
