#pragma once
// Building blocks of the instrument voices, all at kSampleRate: noise, envelopes,
// oscillators and filters. Coefficients come from SynthMath so the output is the same on
// every build machine; the per-sample steps are plain multiplies and adds.

#include <cstdint>

#include "assets/instruments/SynthMath.h"

namespace quillmark::instruments {

// splitmix64: one fixed seed per voice gives the same noise on every build.
struct Noise {
    uint64_t state;

    explicit Noise(uint64_t seed) : state(seed) {}

    uint64_t NextBits() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [-1, 1).
    double Next() { return static_cast<double>(NextBits() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0); }
};

// An exponential envelope: returns the current value, then decays.
struct Decay {
    double value = 0.0;
    double factor = 1.0;

    Decay() = default;
    Decay(double start, double t60Seconds) : value(start), factor(DecayFactor(t60Seconds)) {}
    // exp(-t / tau) scaled by start.
    static Decay TimeConstant(double start, double tauSeconds) {
        Decay d;
        d.value = start;
        d.factor = TimeConstantFactor(tauSeconds);
        return d;
    }

    double Next() {
        const double v = value;
        value *= factor;
        return v;
    }
};

// A sine of fixed frequency by complex rotation; starts at phase `phase` (radians).
struct Rotor {
    double c = 1.0, s = 0.0;  // rotation per sample
    double x = 1.0, y = 0.0;  // cos and sin of the current phase

    Rotor() = default;
    Rotor(double frequency, double phase = 0.0)
        : c(Cos(2.0 * kPi * frequency / kSampleRate)),
          s(Sin(2.0 * kPi * frequency / kSampleRate)),
          x(Cos(phase)),
          y(Sin(phase)) {}

    double Next() {
        const double v = y;
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        return v;
    }
};

// A sine whose frequency may change every sample (pitch glides).
struct Oscillator {
    double phase = 0.0;  // cycles, [0, 1)

    double Next(double frequency) {
        const double v = Sin(2.0 * kPi * phase);
        phase += frequency / kSampleRate;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// A square wave of +-1 with two-sample polynomial band-limited steps, so its harmonics
// fold back far less than a plain square would.
struct Square {
    double phase = 0.0;      // cycles, [0, 1)
    double increment = 0.0;  // cycles per sample

    Square() = default;
    Square(double frequency, double startPhase) : phase(startPhase), increment(frequency / kSampleRate) {}

    static double Blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double Next() {
        double v = phase < 0.5 ? 1.0 : -1.0;
        v += Blep(phase, increment);
        double shifted = phase + 0.5;
        if (shifted >= 1.0) shifted -= 1.0;
        v -= Blep(shifted, increment);
        phase += increment;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// Trapezoidal state-variable filter: low, band and high outputs of one 2-pole section.
struct Svf {
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
    double low = 0.0, band = 0.0, high = 0.0;

    Svf() = default;
    Svf(double cutoff, double q) {
        const double g = Tan(kPi * cutoff / kSampleRate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void Process(double input) {
        const double v3 = input - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
        high = input - k * v1 - v2;
    }
    double Low(double input) { Process(input); return low; }
    double Band(double input) { Process(input); return band; }
    double High(double input) { Process(input); return high; }
    // Band-pass with unity gain at the centre frequency.
    double NormalizedBand(double input) { Process(input); return k * band; }
};

// Trapezoidal one-pole: low-pass output, high-pass as the remainder.
struct OnePole {
    double gain = 0.0;
    double state = 0.0;

    OnePole() = default;
    explicit OnePole(double cutoff) {
        const double g = Tan(kPi * cutoff / kSampleRate);
        gain = g / (1.0 + g);
    }

    double Low(double input) {
        const double v = (input - state) * gain;
        const double lp = v + state;
        state = lp + v;
        return lp;
    }
    double High(double input) { return input - Low(input); }
};

// One biquad section, transposed direct form II.
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double Process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

Biquad LowPassBiquad(double cutoff, double q);

// Constant-power gains of a pan position in [-1, 1] (0 = centre), as left, right.
struct PanGains {
    double left;
    double right;
};
PanGains Pan(double position);

}  // namespace quillmark::instruments
