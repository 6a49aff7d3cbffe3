// Triangle, clave and wood blocks: a short strike exciting a few sharply tuned modes.

#include <array>
#include <vector>

#include "assets/instruments/Dsp.h"
#include "assets/instruments/Modes.h"
#include "assets/instruments/Voices.h"

namespace quillmark::instruments {
namespace {

// A burst of filtered noise at the start: the stick's contact.
template <typename Filter>
void AddStrike(Sound& out, double seconds, double level, uint64_t seed, Filter filter) {
    Noise noise(seed);
    const std::size_t frames = SecondsToFrames(seconds);
    for (std::size_t i = 0; i < frames && i < out.Frames(); ++i) {
        // A half-sine window keeps the burst itself free of clicks.
        const double window = Sin(kPi * (i + 0.5) / frames);
        const double v = level * window * filter(noise.Next());
        out.left[i] += v;
        out.right[i] += v;
    }
}

struct BlockRecipe {
    double pitch;
    std::array<double, 3> t60;
    double pan;
    uint64_t seed;
};

void RenderBlock(Sound& out, const BlockRecipe& r) {
    // A hollow block: two strong modes a little apart and a weak high one.
    const std::array<Mode, 3> modes = {{
        {r.pitch, 1.0, r.t60[0], r.pan},
        {r.pitch * 1.15, 0.6, r.t60[1], r.pan},
        {r.pitch * 2.73, 0.15, r.t60[2], r.pan},
    }};
    AddModes(out, modes);
    Svf lowPass(6000.0, 0.7071);
    AddStrike(out, 0.0006, 0.25, r.seed, [&](double x) { return lowPass.Low(x); });
}

}  // namespace

void RenderTriangle(Sound& out) {
    // Free-free bar modes f_n = F (2n + 1)^2; a bent bar keeps them close to these.
    constexpr double kBase = 19.8;
    constexpr std::array<double, 10> kAmplitudes = {0.25, 0.4, 0.6, 0.8, 1.0, 0.9, 0.7, 0.5, 0.35, 0.25};
    constexpr double kDetune = 0.0012;  // the two members of a mode beat slowly
    constexpr double kPan = 0.2;
    std::vector<Mode> modes;
    for (int n = 3; n <= 12; ++n) {
        const double f = kBase * (2 * n + 1) * (2 * n + 1);
        const double a = 0.5 * kAmplitudes[n - 3];
        const double t60 = 4.0 * Pow(1000.0 / f, 0.3);
        modes.push_back({f * (1.0 - kDetune), a, t60, kPan - 0.2});
        modes.push_back({f * (1.0 + kDetune), a, t60, kPan + 0.2});
    }
    AddModes(out, modes);
    Svf highPass(4000.0, 0.7071);
    AddStrike(out, 0.0015, 0.3, 0x7A1, [&](double x) { return highPass.High(x); });
}

void RenderClave(Sound& out) {
    const std::array<Mode, 2> modes = {{{2500.0, 1.0, 0.15, -0.2}, {6750.0, 0.12, 0.04, -0.2}}};
    AddModes(out, modes);
}

void RenderBlock1(Sound& out) { RenderBlock(out, {1180.0, {0.110, 0.088, 0.038}, 0.3, 0xB1}); }

void RenderBlock2(Sound& out) { RenderBlock(out, {800.0, {0.130, 0.104, 0.045}, -0.3, 0xB2}); }

}  // namespace quillmark::instruments
