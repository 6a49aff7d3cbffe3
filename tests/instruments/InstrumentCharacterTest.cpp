// Broad marks of each instrument, so a voice that is broken, swapped for another or tuned
// out of its kind is caught; the fine tuning is left to the ear.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/instruments/GeneratedInstruments.h"
#include "audio/Instruments.h"

namespace quillmark::testing {
namespace {

struct Character {
    int number;
    double dominantLow, dominantHigh;  // Hz, strongest component
    double centroidLow, centroidHigh;  // Hz
    double decayLow, decayHigh;        // seconds to -60 dB
};

// clang-format off
const std::vector<Character> kCharacters = {
    // a roll of short snare strokes, gone within about a second
    {0,  140.0,   240.0, 1500.0,  5000.0, 0.40, 1.20},
    // crash: bright metal ringing for seconds
    {1,   20.0, 20000.0, 4000.0, 10000.0, 1.50, 6.00},
    // ride: a larger, bell-like cymbal
    {2,   20.0, 20000.0, 3500.0,  8000.0, 1.00, 5.00},
    // snare: shell tone near 180 Hz under bright noise
    {3,  150.0,   240.0, 1500.0,  6000.0, 0.12, 0.50},
    // low timbale: ringing near 280 Hz
    {4,  220.0,   350.0,  200.0,  1500.0, 0.40, 1.40},
    // closed hi-hat: very bright and short
    {5,   20.0, 20000.0, 6000.0, 14000.0, 0.03, 0.35},
    // triangle: a high ringing tone
    {6, 2000.0,  9000.0, 2500.0,  8000.0, 1.50, 6.00},
    // clave: a woody ping near 2.5 kHz
    {7, 2000.0,  3200.0, 1800.0,  4000.0, 0.05, 0.30},
    // low wood block
    {8,  600.0,  1000.0,  500.0,  2000.0, 0.05, 0.25},
    // high timbale
    {9,  330.0,   520.0,  300.0,  2000.0, 0.15, 0.45},
    // high wood block
    {10, 1000.0,  1500.0,  800.0,  2500.0, 0.05, 0.25},
    // bass drum: a deep, short thump
    {11,  40.0,    80.0,   30.0,   200.0, 0.15, 0.45},
};
// clang-format on

TEST(InstrumentCharacter, EachSoundsLikeItsName) {
    const auto& all = GeneratedInstruments();
    for (const Character& c : kCharacters) {
        const GeneratedInstrument& g = all[c.number];
        SCOPED_TRACE(g.fileName);
        ASSERT_TRUE(g.decoded);
        const double dominant = measures::DominantHz(g.Spectrum());
        const double centroid = measures::CentroidHz(g.Spectrum());
        const double decay = measures::DecaySeconds(g.View());
        EXPECT_GE(dominant, c.dominantLow);
        EXPECT_LE(dominant, c.dominantHigh);
        EXPECT_GE(centroid, c.centroidLow);
        EXPECT_LE(centroid, c.centroidHigh);
        EXPECT_GE(decay, c.decayLow);
        EXPECT_LE(decay, c.decayHigh);
    }
}

// Block, Timbal and Cymbal come as pairs, 1 the higher: the drums a fifth or more apart in
// their strongest tone, the cymbals clearly apart in brightness.
TEST(InstrumentCharacter, PairsAreTunedApartWithTheFirstHigher) {
    const auto& all = GeneratedInstruments();
    const auto dominant = [](const GeneratedInstrument& g) { return measures::DominantHz(g.Spectrum()); };
    const auto centroid = [](const GeneratedInstrument& g) { return measures::CentroidHz(g.Spectrum()); };
    struct Pair {
        int high, low;
        double (*pitch)(const GeneratedInstrument&);
        double minimumRatio;
    };
    const Pair pairs[] = {{10, 8, dominant, 1.4}, {9, 4, dominant, 1.4}, {1, 2, centroid, 1.1}};
    for (const Pair& p : pairs) {
        const GeneratedInstrument& high = all[p.high];
        const GeneratedInstrument& low = all[p.low];
        SCOPED_TRACE(high.fileName + " over " + low.fileName);
        ASSERT_TRUE(high.decoded && low.decoded);
        EXPECT_GE(p.pitch(high) / p.pitch(low), p.minimumRatio);
    }
}

// The machine takes every second frame of these 96 kHz files with no filter, so anything
// above 24 kHz would fold back into the audible band.
TEST(InstrumentCharacter, NothingLiesAboveTheOutputBand) {
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        SCOPED_TRACE(g.fileName);
        ASSERT_TRUE(g.decoded);
        EXPECT_LT(measures::PowerAboveDb(g.Spectrum(), 24000.0), -60.0);
    }
}

// Mid-channel RMS in 1-ms blocks.
std::vector<double> Envelope(const GeneratedInstrument& g, double seconds) {
    const std::size_t block = 96;
    std::vector<double> env;
    for (std::size_t start = 0; start + block <= static_cast<std::size_t>(seconds * 96000); start += block) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + block; ++i) {
            const double m = 0.5 * (g.sample.left[i] + g.sample.right[i]);
            sum += m * m;
        }
        env.push_back(std::sqrt(sum / block));
    }
    return env;
}

// Started on every step, a long or steady roll would pile up; a single trigger must still
// be heard as a roll, not one stroke.
TEST(InstrumentCharacter, RollingSnareIsARollThatDiesAway) {
    const GeneratedInstrument& roll = GeneratedInstruments()[0];
    ASSERT_TRUE(roll.decoded);
    const std::vector<double> env = Envelope(roll, 1.0);
    int strokes = 0;
    std::size_t lastStroke = 0;
    for (std::size_t k = 3; k < 500; ++k) {
        // A stroke: the level at least doubles within 3 ms, 20 ms after the last one.
        if (env[k] > 2.0 * env[k - 3] && (strokes == 0 || k - lastStroke >= 20)) {
            ++strokes;
            lastStroke = k;
        }
    }
    EXPECT_GE(strokes, 6);

    double accent = 0.0, late = 0.0;
    for (std::size_t k = 0; k < 50; ++k) accent += env[k] * env[k];
    for (std::size_t k = 600; k < 700; ++k) late += env[k] * env[k];
    EXPECT_LT(10.0 * std::log10(late / 100.0) - 10.0 * std::log10(accent / 50.0), -20.0);
}

}  // namespace
}  // namespace quillmark::testing
