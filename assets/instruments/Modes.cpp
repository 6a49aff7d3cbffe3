/*
 * Mixes banks of decaying sines into a sound, one mode at a time, adding to what is already there
 * so that voices can layer several calls.
 */
#include "assets/instruments/Modes.h"

#include "assets/instruments/Dsp.h"

namespace quillmark::instruments {
namespace {

// Below this a mode is inaudible even after the loudest level setting.
constexpr double kInaudible = 1e-8;

}  // namespace

void AddModes(Sound& out, std::span<const Mode> modes, std::size_t start, double gain) {
    for (const Mode& mode : modes) {
        const PanGains pan = Pan(mode.pan);
        Rotor sine(mode.frequency);
        Decay envelope(mode.amplitude * gain, mode.t60);
        // A mode ends once its envelope falls to the threshold: from amplitude 1 that is 160 dB
        // down, about 2.7 times t60.
        for (std::size_t i = start; i < out.Frames() && envelope.value > kInaudible; ++i) {
            const double v = sine.Next() * envelope.Next();
            out.left[i] += pan.left * v;
            out.right[i] += pan.right * v;
        }
    }
}

void AddGlidingModes(Sound& out, std::span<const Mode> modes, Glide glide, std::size_t start, double gain) {
    const double glideFactor = TimeConstantFactor(glide.tau);
    for (const Mode& mode : modes) {
        const PanGains pan = Pan(mode.pan);
        Oscillator sine;
        Decay envelope(mode.amplitude * gain, mode.t60);
        // Restarts for each mode, so all modes bend by the same ratio and keep their intervals.
        // With depth 0.04 a 180 Hz mode starts at 187.2 Hz.
        double sharp = glide.depth;
        for (std::size_t i = start; i < out.Frames() && envelope.value > kInaudible; ++i) {
            const double v = sine.Next(mode.frequency * (1.0 + sharp)) * envelope.Next();
            sharp *= glideFactor;
            out.left[i] += pan.left * v;
            out.right[i] += pan.right * v;
        }
    }
}

}  // namespace quillmark::instruments
