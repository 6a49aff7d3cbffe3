#include "assets/instruments/Instruments.h"

#include "assets/instruments/Voices.h"

namespace quillmark::instruments {

// Levels: the two instruments of a line share one fader, so each pair is matched in
// loudness, and every line sits near the same loudness at equal faders. The drums get a
// little more than the weighting gives them, as low sounds are heard softer than measured;
// the triangle a little less, as a sustained high tone cuts through any mix.
const std::array<InstrumentRecipe, 12> kInstrumentRecipes = {{
    {"rolling_snare.wav", kLongFrames, RenderRollingSnare, 0.75, 0.95, -20.5},
    {"cymbal_1.wav", kLongFrames, RenderCymbal1, 5.5, 7.0, -21.0},
    {"cymbal_2.wav", kLongFrames, RenderCymbal2, 5.5, 7.0, -21.0},
    {"snare.wav", kLongFrames, RenderSnare, 0.60, 0.80, -20.0},
    {"timbal_2.wav", kLongFrames, RenderTimbal2, 1.4, 1.8, -20.0},
    {"charleston.wav", kLongFrames, RenderCharleston, 0.35, 0.50, -21.0},
    {"triangle.wav", kLongFrames, RenderTriangle, 6.5, 8.0, -22.0},
    {"clave.wav", kLongFrames, RenderClave, 0.30, 0.40, -21.0},
    {"block_2.wav", kShortFrames, RenderBlock2, 0.30, 0.40, -21.5},
    {"timbal_1.wav", kShortFrames, RenderTimbal1, 0.30, 0.37, -20.0},
    {"block_1.wav", kShortFrames, RenderBlock1, 0.30, 0.40, -21.5},
    {"bass_drum.wav", kShortFrames, RenderBassDrum, 0.30, 0.37, -18.0},
}};

}  // namespace quillmark::instruments
