#pragma once
// The twelve instrument voices. Each fills a Sound already sized to the voice's cut; the
// finishing (anti-alias filter, DC removal, fade, level, 24-bit rounding) is shared.

#include "assets/instruments/Sound.h"

namespace quillmark::instruments {

// Drums: Membranes.cpp
void RenderBassDrum(Sound& out);
void RenderTimbal1(Sound& out);
void RenderTimbal2(Sound& out);

// Snares.cpp
void RenderSnare(Sound& out);
void RenderRollingSnare(Sound& out);

// Metal.cpp
void RenderCymbal1(Sound& out);
void RenderCymbal2(Sound& out);
void RenderCharleston(Sound& out);

// Struck bars and wood: Pings.cpp
void RenderTriangle(Sound& out);
void RenderClave(Sound& out);
void RenderBlock1(Sound& out);
void RenderBlock2(Sound& out);

}  // namespace quillmark::instruments
