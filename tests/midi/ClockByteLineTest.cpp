// When clock bytes were due: exact stamps come back as they are, stamps a driver handed over
// once per period come back evened out, and a clock that stops or jumps starts a new line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "midi/ClockByteLine.h"

namespace quillmark {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kOrigin = 7'200'000 * kMs;  // two hours into the steady clock
// A byte at 133 BPM, 24 a beat, in nanoseconds.
constexpr double kByte133 = 60e9 / (133.0 * 24.0);
// A 512-frame period at 48 kHz, in nanoseconds.
constexpr double kPeriod = 512e9 / 48000.0;

int64_t TrueTime(int i, double byteNanos = kByte133) { return kOrigin + std::llround(i * byteNanos); }

// Handed over at the start of the period after the byte, as a driver's callback does.
int64_t HandedOver(int64_t t) {
    const double periods = std::floor(static_cast<double>(t - kOrigin) / kPeriod) + 1.0;
    return kOrigin + std::llround(periods * kPeriod);
}

TEST(ClockByteLine, ExactStampsAreTheirOwnDueTimes) {
    ClockByteLine line;
    for (int i = 0; i < 100; ++i) {
        const int64_t t = TrueTime(i);
        ASSERT_NEAR(static_cast<double>(ClockByteDue(line, t)), static_cast<double>(t), 1.0) << i;
    }
}

TEST(ClockByteLine, StampsOfAPeriodicHandOverComeBackEvenlySpaced) {
    ClockByteLine line;
    std::vector<double> rawError, lineError;  // against the true time, milliseconds
    for (int i = 0; i < 600; ++i) {
        const int64_t t = TrueTime(i);
        const int64_t stamp = HandedOver(t);
        const int64_t due = ClockByteDue(line, stamp);
        if (i >= static_cast<int>(kClockLineBytes)) {
            rawError.push_back(static_cast<double>(stamp - t) / kMs);
            lineError.push_back(static_cast<double>(due - t) / kMs);
        }
    }
    const auto spread = [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    EXPECT_GT(spread(rawError), 9.0) << "the hand-over alone wanders by most of a period";
    EXPECT_LT(spread(lineError), 2.0) << "the line keeps every byte within about a millisecond";
    // What stays is about half a period of delay, the same for every byte.
    double mean = 0.0;
    for (const double e : lineError) mean += e;
    mean /= static_cast<double>(lineError.size());
    EXPECT_NEAR(mean, kPeriod / 2e6, 1.0);
}

TEST(ClockByteLine, AStoppedOrJumpingClockStartsANewLine) {
    ClockByteLine line;
    for (int i = 0; i < 50; ++i) ClockByteDue(line, TrueTime(i));
    // A second of silence, then the clock again: the first bytes are due when they came.
    const int64_t restart = TrueTime(49) + 1000 * kMs;
    EXPECT_EQ(ClockByteDue(line, restart), restart);
    EXPECT_EQ(line.count, 1u);
    // At twice the tempo from there on: the new line follows it exactly.
    for (int i = 1; i < 40; ++i) {
        const int64_t t = restart + std::llround(i * kByte133 / 2.0);
        ASSERT_NEAR(static_cast<double>(ClockByteDue(line, t)), static_cast<double>(t), 1.0) << i;
    }
    // Twice the tempo without a pause: the bytes soon stray past the limit and a new line begins.
    ClockByteLine jumping;
    for (int i = 0; i < 50; ++i) ClockByteDue(jumping, TrueTime(i));
    int64_t t = TrueTime(49);
    bool restarted = false;
    for (int i = 0; i < 10 && !restarted; ++i) {
        t += std::llround(kByte133 / 2.0);
        ClockByteDue(jumping, t);
        restarted = jumping.count == 1;
    }
    EXPECT_TRUE(restarted);
    ResetClockByteLine(jumping);
    EXPECT_EQ(jumping.count, 0u);
}

}  // namespace
}  // namespace quillmark
