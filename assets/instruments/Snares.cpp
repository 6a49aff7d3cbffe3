// Snare and snare roll: two ringing shell tones plus shaped noise for the snare wires.

#include <array>
#include <span>
#include <vector>

#include "assets/instruments/Dsp.h"
#include "assets/instruments/Modes.h"
#include "assets/instruments/Voices.h"

namespace quillmark::instruments {
namespace {

struct SnareTone {
    double shellT60;     // seconds, the 180 Hz shell tone
    double overtoneT60;  // seconds, the 330 Hz shell tone
    double noiseT60;     // seconds, the snare wires
};

struct Stroke {
    std::size_t start;  // frame
    double level;
};

// Wire noise: white noise limited to 10 kHz (fourth-order Butterworth), a broad high-pass
// part and a 4.5 kHz sizzle.
struct WireNoise {
    Noise noise;
    Svf lowPass{10000.0, 0.5412};
    Svf lowPass2{10000.0, 1.3066};
    Svf highPass{1200.0, 0.7};
    Svf sizzle{4500.0, 0.7};

    explicit WireNoise(uint64_t seed) : noise(seed) {}

    double Next() {
        const double x = lowPass2.Low(lowPass.Low(noise.Next()));
        return 0.5 * highPass.High(x) + sizzle.Band(x);
    }
};

void RenderStrokes(Sound& out, std::span<const Stroke> strokes, const SnareTone& tone, uint64_t seed) {
    const std::array<Mode, 2> shell = {{
        {180.0, 0.6, tone.shellT60, 0.0},
        {330.0, 0.6 * 0.55, tone.overtoneT60, 0.0},
    }};
    const std::size_t attackFrames = SecondsToFrames(0.0004);
    std::vector<double> wireEnvelope(out.Frames(), 0.0);
    for (const Stroke& stroke : strokes) {
        AddGlidingModes(out, shell, Glide{0.04, 0.008}, stroke.start, stroke.level);
        Decay tail(1.3 * stroke.level, tone.noiseT60);
        for (std::size_t i = stroke.start, k = 0; i < out.Frames() && tail.value > 1e-8; ++i, ++k) {
            const double ramp = k < attackFrames ? static_cast<double>(k + 1) / attackFrames : 1.0;
            wireEnvelope[i] += ramp * tail.Next();
        }
    }
    // One continuous wire stream gated by the summed strokes, as a real roll's wires keep
    // buzzing; a second, quieter stream as the side signal widens without combing in mono.
    WireNoise mid(seed);
    WireNoise side(seed + 1);
    for (std::size_t i = 0; i < out.Frames(); ++i) {
        const double m = mid.Next();
        const double s = 0.25 * side.Next();
        const double e = wireEnvelope[i];
        out.left[i] += e * (m + s);
        out.right[i] += e * (m - s);
    }
}

}  // namespace

void RenderSnare(Sound& out) {
    const std::array<Stroke, 1> stroke = {{{0, 1.0}}};
    RenderStrokes(out, stroke, {0.160, 0.105, 0.300}, 0x5A4E01);
}

// A roll that starts with a clear accent and dies away within about half a second, so a
// roll started on every step, even at the fastest tempo, keeps an even level instead of
// piling up.
void RenderRollingSnare(Sound& out) {
    constexpr double kSpacing = 0.048;    // seconds between strokes
    constexpr double kRollSeconds = 0.7;  // last stroke before this
    constexpr double kDieAway = 0.16;     // seconds, time constant of the roll's level
    Noise jitter(0x5A4E02);
    std::vector<Stroke> strokes = {{0, 1.0}};
    for (int k = 1; k * kSpacing < kRollSeconds; ++k) {
        const double when = k * kSpacing + (2.0 * jitter.Unit() - 1.0) * 0.003;
        const double hand = (k % 2 == 1) ? 0.85 : 1.0;
        const double level = 0.6 * Exp(-when / kDieAway) * hand * DbToGain((2.0 * jitter.Unit() - 1.0) * 1.0);
        strokes.push_back({SecondsToFrames(when), level});
    }
    RenderStrokes(out, strokes, {0.090, 0.070, 0.160}, 0x5A4E03);
}

}  // namespace quillmark::instruments
