#pragma once
// Banks of decaying sines: the ringing filters and struck modes most voices are built from.

#include <cstddef>
#include <span>

#include "assets/instruments/Sound.h"

namespace quillmark::instruments {

struct Mode {
    double frequency;  // Hz
    double amplitude;
    double t60;        // seconds to -60 dB
    double pan;        // -1 left ... +1 right
};

// A pitch that starts `depth` (relative) sharp and settles with time constant tau.
struct Glide {
    double depth = 0.0;
    double tau = 0.01;
};

// Adds every mode, each starting at phase zero at frame `start`, scaled by `gain`.
void AddModes(Sound& out, std::span<const Mode> modes, std::size_t start = 0, double gain = 1.0);
void AddGlidingModes(Sound& out, std::span<const Mode> modes, Glide glide, std::size_t start = 0,
                     double gain = 1.0);

}  // namespace quillmark::instruments
