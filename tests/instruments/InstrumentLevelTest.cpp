/*
 * Checks the levels of the generated instruments: peak, offset, attack, how they hold up in mono,
 * and loudness against each other. The tests only read the shared decoded samples, so they do not
 * depend on one another's order. Each asserts that a file was decoded before measuring it, and
 * that assertion ends the test at the first file that was not.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/instruments/GeneratedInstruments.h"
#include "audio/Instruments.h"

namespace quillmark::testing {
namespace {

TEST(InstrumentLevel, PeaksLieBetweenMinus14AndMinusHalfDbfs) {
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        SCOPED_TRACE(g.fileName);
        ASSERT_TRUE(g.decoded);
        const double peak = measures::PeakDb(g.View());
        // In amplitude, -14 dB is about 0.20 of full scale and -0.5 dB about 0.94.
        EXPECT_GE(peak, -14.0);
        EXPECT_LE(peak, -0.5);
    }
}

TEST(InstrumentLevel, HasNoDcOffset) {
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        SCOPED_TRACE(g.fileName);
        ASSERT_TRUE(g.decoded);
        EXPECT_LT(std::fabs(measures::Mean(g.View())), 1e-4);
    }
}

// Steps trigger the sample at frame 0, so a late attack would drag every hit behind the beat.
TEST(InstrumentLevel, AttackStartsWithinTheFirstMillisecond) {
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        SCOPED_TRACE(g.fileName);
        ASSERT_TRUE(g.decoded);
        EXPECT_LE(measures::OnsetSeconds(g.View(), 0.1), 0.001);
    }
}

TEST(InstrumentLevel, StereoSurvivesAMonoSum) {
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        SCOPED_TRACE(g.fileName);
        ASSERT_TRUE(g.decoded);
        EXPECT_GT(measures::Correlation(g.View()), 0.5);
        const std::size_t n = measures::SoundingFrames(g.View());
        double stereo = 0.0, mono = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double l = g.sample.left[i], r = g.sample.right[i];
            // The mean power of the two channels, set against the power of their average. Equal
            // channels give 0 dB; sound in one channel only, l = 1 and r = 0, gives 0.25 / 0.5 or
            // about -3 dB and fails the limit of -1 dB.
            stereo += 0.5 * (l * l + r * r);
            mono += 0.25 * (l + r) * (l + r);
        }
        EXPECT_GT(10.0 * std::log10(mono / stereo), -1.0);
    }
}

TEST(InstrumentLevel, TheTwelveAreBalancedInLoudness) {
    // Both start at the far end so that the first file replaces them. Levels from -25 to -12 dB
    // would give 13 and pass.
    double loudest = -200.0, softest = 0.0;
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        ASSERT_TRUE(g.decoded) << g.fileName;
        const double rms = measures::RmsDb(g.View(), 0.2);
        loudest = std::max(loudest, rms);
        softest = std::min(softest, rms);
    }
    EXPECT_LE(loudest - softest, 15.0);
}

// The two instruments of a line share one fader. Plain RMS overstates a low drum against a
// bright sound of the same loudness, hence the margin.
TEST(InstrumentLevel, BothInstrumentsOfALineSitTogether) {
    const auto& all = GeneratedInstruments();
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        const GeneratedInstrument& a = all[InstrumentNumber(line, kSideA)];
        const GeneratedInstrument& b = all[InstrumentNumber(line, kSideB)];
        SCOPED_TRACE(a.fileName + " and " + b.fileName);
        ASSERT_TRUE(a.decoded && b.decoded);
        // 9 dB is a factor of about 2.8 in amplitude, tighter than the 15 dB allowed across all
        // instruments.
        EXPECT_LE(std::fabs(measures::RmsDb(a.View(), 0.2) - measures::RmsDb(b.View(), 0.2)), 9.0);
    }
}

}  // namespace
}  // namespace quillmark::testing
