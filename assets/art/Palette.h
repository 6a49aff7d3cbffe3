#pragma once
// The colours that several pictures share, so a lamp on the panel and its legend match.

#include "assets/art/Draw.h"

namespace quillmark::art::palette {

// Lit plastics: step keys glow orange, switches warm yellow, lamp and power switch red.
inline constexpr Rgba kKeyGlow = Hex(0xff7a1c);
inline constexpr Rgba kSwitchGlow = Hex(0xffc83a);
inline constexpr Rgba kLampGlow = Hex(0xff5a2a);

// Screen print on the light front plate and on the dark lower plate.
inline constexpr Rgba kInkDark = Hex(0x1b1a19);
inline constexpr Rgba kInkLight = Hex(0xeee8da);
inline constexpr Rgba kAccent = Hex(0xd4571c);      // orange of the step groups
inline constexpr Rgba kAccentDark = Hex(0x3a3836);  // charcoal of the other groups

// Card stock and its printing.
inline constexpr Rgba kCardInk = Hex(0xb2412c);

}  // namespace quillmark::art::palette
