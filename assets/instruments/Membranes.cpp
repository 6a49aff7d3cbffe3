// Bass drum and timbales: ringing filters whose pitch starts sharp and settles, the way a
// struck bridged-T network or a tight head behaves.

#include <array>

#include "assets/instruments/Dsp.h"
#include "assets/instruments/Modes.h"
#include "assets/instruments/Voices.h"

namespace quillmark::instruments {

void RenderBassDrum(Sound& out) {
    constexpr double kPitch = 58.0;
    constexpr double kClickSeconds = 0.001;
    const std::size_t clickFrames = SecondsToFrames(kClickSeconds);

    Oscillator body;
    Decay amplitude(1.0, 0.28);
    Decay fastSharp = Decay::TimeConstant(1.0, 0.0025);
    Decay slowSharp = Decay::TimeConstant(0.25, 0.030);
    OnePole clickLowPass(1500.0);
    OnePole clickHighPass(90.0);
    const double saturationNorm = 1.0 / Tanh(1.4);

    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double frequency = kPitch * (1.0 + fastSharp.Next() + slowSharp.Next());
        const double pulse = i < clickFrames ? 1.0 : 0.0;
        const double click = 0.5 * clickHighPass.High(clickLowPass.Low(pulse));
        const double x = body.Next(frequency) * amplitude.Next() + click;
        const double y = Tanh(1.4 * x) * saturationNorm;
        out.left[i] = y;
        out.right[i] = y;
    }
}

namespace {

struct TimbalRecipe {
    double pitch;       // Hz, settled fundamental
    double t60;         // seconds, fundamental
    double shellT60;    // seconds, metal shell ring
    double pan;
    uint64_t seed;
};

void RenderTimbal(Sound& out, const TimbalRecipe& r) {
    // Circular membrane ratios with the upper modes damped faster.
    const std::array<Mode, 4> head = {{
        {r.pitch, 1.0, r.t60, r.pan},
        {r.pitch * 1.59, 0.35, r.t60 * 0.55, r.pan},
        {r.pitch * 2.14, 0.20, r.t60 * 0.40, r.pan},
        {r.pitch * 2.30, 0.12, r.t60 * 0.35, r.pan},
    }};
    AddGlidingModes(out, head, Glide{0.06, 0.020});

    const std::array<Mode, 2> shell = {{
        {3150.0, 0.05, r.shellT60, r.pan},
        {4420.0, 0.035, r.shellT60, r.pan},
    }};
    AddModes(out, shell);

    // Rim crack: a short band of noise, mostly the same in both channels.
    Noise shared(r.seed);
    Noise own(r.seed ^ 0x5151);
    Svf dullLeft(8000.0, 0.7071), dullRight(8000.0, 0.7071);
    Svf bandLeft(2800.0, 1.2), bandRight(2800.0, 1.2);
    Decay crack(0.9, 0.040);
    const PanGains pan = Pan(r.pan);
    for (std::size_t i = 0; i < out.Frames() && crack.value > 1e-8; ++i) {
        const double common = 0.8 * shared.Next();
        const double e = crack.Next();
        out.left[i] += pan.left * e * bandLeft.NormalizedBand(dullLeft.Low(common + 0.2 * own.Next()));
        out.right[i] += pan.right * e * bandRight.NormalizedBand(dullRight.Low(common + 0.2 * own.Next()));
    }
}

}  // namespace

void RenderTimbal1(Sound& out) { RenderTimbal(out, {410.0, 0.28, 0.30, 0.25, 0x7133A1}); }

void RenderTimbal2(Sound& out) { RenderTimbal(out, {280.0, 0.75, 1.2, -0.25, 0x7133A2}); }

}  // namespace quillmark::instruments
