#pragma once
// The small control pictures: each is drawn into its own canvas of its table size, with its
// own soft shadow or glow inside its margins.

#include "assets/art/Canvas.h"

namespace quillmark::art {

void DrawStepKey(Canvas& canvas, bool lit);      // 178 x 184
void DrawSwitch(Canvas& canvas, bool lit);       // 142 x 142
void DrawPowerSwitch(Canvas& canvas, bool on);   // 158 x 366
void DrawBeatLamp(Canvas& canvas, bool lit);     // 166 x 166
void DrawKnob(Canvas& canvas);                   // 284 x 284, pointer at value 0
void DrawFaderCap(Canvas& canvas);               // 61 x 159
void DrawHole(Canvas& canvas);                   // 56 x 56

// Where the knob picture points before any rotation, in degrees clockwise from straight
// up. The panel turns it by value x 300 degrees, so the scale runs from here to +150.
inline constexpr double kKnobRestAngle = -150.0;

}  // namespace quillmark::art
