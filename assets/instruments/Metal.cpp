// Cymbals and the closed hi-hat: clusters of square waves at inharmonic pitches, filtered
// into bright bands, the classic analog metal source.

#include <array>
#include <vector>

#include "assets/instruments/Dsp.h"
#include "assets/instruments/Modes.h"
#include "assets/instruments/Voices.h"

namespace quillmark::instruments {
namespace {

// Six squares at mutually inharmonic pitches; their sum sounds like struck metal once the
// low part is filtered away. The level is the mean, so the sum stays within +-1.
std::vector<double> MetalCluster(std::size_t frames, uint64_t seed) {
    constexpr std::array<double, 6> kPitches = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    Noise phases(seed);
    std::array<Square, 6> squares;
    // The start phases come from the seed, one draw per square in index order, so a voice renders
    // the same on each run. Changing the order of the draws changes the sound.
    for (std::size_t k = 0; k < kPitches.size(); ++k) squares[k] = Square(kPitches[k], phases.Unit());
    std::vector<double> metal(frames);
    Svf lowPass(16000.0, 0.7071);
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (Square& s : squares) sum += s.Next();
        metal[i] = lowPass.Low(sum / 6.0);
    }
    return metal;
}

// The gentle intermodulation of a one-transistor amplifier driven harder at the attack.
double Transistor(double v) { return Tanh(3.0 * v + 0.45 * v * v) / 3.0; }

}  // namespace

// Splits one metal cluster into three bands, each with its own envelope and its own pass through
// Transistor, then adds hiss that follows the middle band. The tone is the same in both channels
// apart from the pan gains; only a part of the hiss differs.
void RenderCymbal1(Sound& out) {
    const std::size_t frames = out.Frames();
    const std::vector<double> metal = MetalCluster(frames, 0xC1);
    Svf lowBand(3440.0, 1.6);
    Svf midBand(7100.0, 1.0), midHigh(5000.0, 0.7071);
    Svf topBand(7100.0, 1.0), topHigh(9000.0, 0.7071);
    Decay lowEnvelope(0.7, 1.6), midEnvelope(1.0, 3.2), topEnvelope(0.6, 0.8);

    Noise shared(0xC11), ownLeft(0xC12), ownRight(0xC13);
    Svf hissLeft(8000.0, 0.7071), hissRight(8000.0, 0.7071);
    Svf hissTopLeft(16000.0, 0.7071), hissTopRight(16000.0, 0.7071);
    // These come last in the chain because the squared term in Transistor is lopsided and produces
    // an offset and low difference tones that the band filters before it can no longer catch.
    Svf lowCutLeft(700.0, 0.7071), lowCutRight(700.0, 0.7071);
    const PanGains pan = Pan(-0.15);
    constexpr double kDrive = 2.0;

    for (std::size_t i = 0; i < frames; ++i) {
        const double x = kDrive * metal[i];
        // Taken once per frame and reused for the hiss below. A second call to Next would advance
        // the envelope twice per frame and shorten the decay.
        const double midEnv = midEnvelope.Next();
        // The envelope is applied inside Transistor, not after it, so the distortion fades with
        // the level: an input of 1 is squeezed to about 0.33, while 0.01 comes out almost
        // unchanged.
        const double tone = Transistor(lowBand.Band(x) * lowEnvelope.Next()) +
                            Transistor(midHigh.High(midBand.Band(x)) * midEnv) +
                            Transistor(topHigh.High(topBand.Band(x)) * topEnvelope.Next());
        const double common = 0.8 * shared.Next();
        const double hiss = 0.1 * midEnv;
        const double left = tone + hiss * hissTopLeft.Low(hissLeft.High(common + 0.2 * ownLeft.Next()));
        const double right = tone + hiss * hissTopRight.Low(hissRight.High(common + 0.2 * ownRight.Next()));
        out.left[i] = pan.left * lowCutLeft.High(left);
        out.right[i] = pan.right * lowCutRight.High(right);
    }
}

void RenderCymbal2(Sound& out) {
    // Ring-modulated square pairs: a denser, more bell-like cluster than the crash, tuned
    // as a larger cymbal, so the two sound as a pair with Cymbal 2 the lower and longer.
    constexpr double kTuning = 0.68;
    constexpr std::array<std::array<double, 2>, 3> kPairs = {{{245.0, 6120.0}, {475.0, 8330.0}, {815.0, 9870.0}}};
    Noise phases(0xC2);
    std::array<Square, 6> squares;
    for (std::size_t k = 0; k < kPairs.size(); ++k) {
        // Each pair takes two phase draws, the low square first, and lands in neighbouring slots
        // 2k and 2k + 1, which the render loop multiplies together.
        squares[2 * k] = Square(kTuning * kPairs[k][0], phases.Unit());
        squares[2 * k + 1] = Square(kTuning * kPairs[k][1], phases.Unit());
    }
    Noise hissLeft(0xC21), hissRight(0xC22);
    // Each channel needs its own chain because the filters remember past samples; one shared chain
    // would mix left into right.
    struct Chain {
        Svf lowPass{15000.0, 0.7071};
        Svf band{kTuning * 5600.0, 0.8};
        Svf lowCut{kTuning * 3000.0, 0.7071};
        double Next(double x) { return lowCut.High(band.Band(lowPass.Low(x))); }
    } left, right;
    // The two levels add up to 1 at the strike. After 0.25 s the stick part is 60 dB down and the
    // wash, at about 0.3, carries the rest.
    Decay stick(0.45, 0.25), wash(0.55, 2.8);
    const std::array<Mode, 2> bell = {{{kTuning * 2270.0, 0.12, 1.3, 0.2}, {kTuning * 3120.0, 0.08, 1.1, 0.2}}};
    const PanGains pan = Pan(0.2);

    for (std::size_t i = 0; i < out.Frames(); ++i) {
        double ring = 0.0;
        // Multiplying two squares leaves sums and differences of their partials instead of the
        // pitches themselves. The first pair, tuned to 166.6 and 4161.6 Hz, gives 3995 and 4328.2
        // Hz from its fundamentals.
        for (std::size_t k = 0; k < kPairs.size(); ++k) ring += squares[2 * k].Next() * squares[2 * k + 1].Next();
        ring /= 3.0;
        const double e = stick.Next() + wash.Next();
        out.left[i] = pan.left * e * left.Next(ring + 0.12 * hissLeft.Next());
        out.right[i] = pan.right * e * right.Next(ring + 0.12 * hissRight.Next());
    }
    // The bell is added after the loop because the loop assigns its samples and would overwrite
    // anything already in the buffer.
    AddModes(out, bell);
}

void RenderCharleston(Sound& out) {
    const std::size_t frames = out.Frames();
    // Uses the same six pitches as the first cymbal, but another seed gives them other start
    // phases.
    const std::vector<double> metal = MetalCluster(frames, 0xC3);
    Noise shared(0xC31), ownLeft(0xC32), ownRight(0xC33);
    struct Chain {
        Svf lowPass{15000.0, 0.7071};
        Svf band{9000.0, 1.0};
        Svf lowCut{6500.0, 0.7071};
        double Next(double x) {
            const double dry = lowPass.Low(x);
            // Some of the unbanded signal is let past the 9 kHz band to keep the sound broad, and
            // the low cut then trims both parts together.
            return lowCut.High(band.Band(dry) + 0.3 * dry);
        }
    } left, right;
    // Comes to 29 frames, so the ramp climbs from 1/29 on the first frame to 1 on the 29th and the
    // voice does not open with a full-height step.
    const std::size_t attackFrames = SecondsToFrames(0.0003);
    Decay chick(0.7, 0.045), sizzle(0.3, 0.20);
    const PanGains pan = Pan(0.15);

    for (std::size_t i = 0; i < frames; ++i) {
        const double ramp = i < attackFrames ? static_cast<double>(i + 1) / attackFrames : 1.0;
        const double e = ramp * (chick.Next() + sizzle.Next());
        // The weights of metal, shared noise and own noise are 0.55, 0.3825 and 0.0675 and sum to
        // 1. Only the last differs between the channels, which keeps the image narrow.
        const double common = 0.55 * metal[i] + 0.45 * 0.85 * shared.Next();
        out.left[i] = pan.left * e * left.Next(common + 0.45 * 0.15 * ownLeft.Next());
        out.right[i] = pan.right * e * right.Next(common + 0.45 * 0.15 * ownRight.Next());
    }
}

}  // namespace quillmark::instruments
