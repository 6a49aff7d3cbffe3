/*
 * Derives the coefficients of a low-pass biquad and the gains of a pan position.
 */
#include "assets/instruments/Dsp.h"

#include <cmath>

namespace quillmark::instruments {

Biquad LowPassBiquad(double cutoff, double q) {
    const double w0 = 2.0 * kPi * cutoff / kSampleRate;
    const double cw = Cos(w0);
    const double alpha = Sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    Biquad f;
    // Dividing by a0 suits Biquad, which assumes a leading 1, and leaves a gain of 1 at 0 Hz.
    f.b0 = (1.0 - cw) / 2.0 / a0;
    f.b1 = (1.0 - cw) / a0;
    f.b2 = f.b0;
    f.a1 = -2.0 * cw / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

// The squares add up to 2: both gains are 1 at the centre, and hard right gives 0 and about 1.41.
PanGains Pan(double position) { return {std::sqrt(1.0 - position), std::sqrt(1.0 + position)}; }

}  // namespace quillmark::instruments
