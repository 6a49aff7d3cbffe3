#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "audio/FrameClock.h"

namespace quillmark {
namespace {

using std::chrono::nanoseconds;

constexpr uint32_t kRate = 48000;
const FrameTime kOrigin = FrameTime{} + std::chrono::hours(30);

FrameTime AtFrame(double frame) {
    return kOrigin + nanoseconds(static_cast<int64_t>(std::llround(frame * 1e9 / kRate)));
}

TEST(FrameClock, ExactReportsGiveExactFramesAtEveryPeriod) {
    for (const uint32_t period : {128u, 256u, 441u, 512u, 1024u}) {
        SCOPED_TRACE(period);
        FrameClock clock;
        ResetFrameClock(clock, kRate);
        for (uint64_t frame = 0; frame < 200 * period; frame += period) ReportFrameClock(clock, AtFrame(frame), frame);
        // Sixteenths at 120 BPM from the last report: 6 000 frames each, exactly.
        const uint64_t base = FrameAtTime(clock, AtFrame(199.0 * period));
        for (int k = 1; k < 50; ++k) {
            EXPECT_EQ(FrameAtTime(clock, AtFrame(199.0 * period) + k * nanoseconds(125'000'000)), base + 6000u * k);
        }
    }
}

// MIDI out reads the line the other way: a frame's time, which maps back to the frame.
TEST(FrameClock, AFramesTimeIsWhereTheLinePutsThatFrame) {
    FrameClock clock;
    ResetFrameClock(clock, kRate);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> wobble(0.0, 48.0);
    for (uint64_t frame = 0; frame < 2000 * 512; frame += 512) {
        ReportFrameClock(clock, AtFrame(static_cast<double>(frame) + wobble(random)), frame);
    }
    for (const uint64_t frame : {uint64_t{0}, uint64_t{1999 * 512}, uint64_t{1999 * 512 + 1}, uint64_t{2100 * 512 + 77}}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(FrameAtTime(clock, TimeAtFrame(clock, frame)), frame);
        const auto step = TimeAtFrame(clock, frame + 6000) - TimeAtFrame(clock, frame);
        EXPECT_NEAR(static_cast<double>(step.count()), 125e6, 125e6 * 1e-3) << "the line's own rate";
    }
    // Exact reports: exact times.
    ResetFrameClock(clock, kRate);
    for (uint64_t frame = 0; frame < 100 * 512; frame += 512) ReportFrameClock(clock, AtFrame(frame), frame);
    EXPECT_EQ(TimeAtFrame(clock, 123456), AtFrame(123456));
}

// Callbacks that wake up to 1.5 ms late (a loaded machine) are filtered into a line that
// stays within a few frames of the true one, through a change of period as well.
TEST(FrameClock, WobblingCallbacksAreFilteredFarBelowAMillisecond) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> wobble(0.0, 72.0);  // frames: 0 to 1.5 ms late
    FrameClock clock;
    ResetFrameClock(clock, kRate);
    uint64_t frame = 0;
    double worst = 0.0;
    const struct { uint32_t period; int reports; } stretches[] = {{512, 1500}, {128, 3000}, {1024, 800}, {256, 1500}};
    for (const auto& stretch : stretches) {
        for (int r = 0; r < stretch.reports; ++r, frame += stretch.period) {
            ReportFrameClock(clock, AtFrame(static_cast<double>(frame) + wobble(random)), frame);
            if (frame < 48000 * 5) continue;  // the loop settles first
            // The line answers for the mid-wobble time: the constant part is only a shift.
            const double error = static_cast<double>(FrameAtTime(clock, AtFrame(frame + 36.0))) - frame;
            worst = std::max(worst, std::fabs(error));
        }
    }
    EXPECT_LT(worst, 24.0) << "0.5 ms";
}

TEST(FrameClock, AJumpOfTheReportsRestartsTheLineInsteadOfCatchingUp) {
    FrameClock clock;
    ResetFrameClock(clock, kRate);
    for (uint64_t frame = 0; frame < 100 * 512; frame += 512) ReportFrameClock(clock, AtFrame(frame), frame);
    // One callback the system woke 35 ms late leaves the line where it was.
    ReportFrameClock(clock, AtFrame(100 * 512 + 1680), 100 * 512);
    EXPECT_EQ(FrameAtTime(clock, AtFrame(100 * 512 + 6000)), 100u * 512 + 6000);
    EXPECT_EQ(clock.restarts, 0u);
    // An overrun: the server went on for two seconds without us; the stream goes on from
    // the next frame, two seconds late from now on.
    uint64_t next = 101 * 512;
    for (int r = 0; r < 3; ++r, next += 512) ReportFrameClock(clock, AtFrame(next + 2.0 * kRate), next);
    next -= 512;
    EXPECT_EQ(FrameAtTime(clock, AtFrame(next + 2.0 * kRate)), next);
    EXPECT_EQ(FrameAtTime(clock, AtFrame(next + 2.0 * kRate + 6000)), next + 6000);
    EXPECT_EQ(clock.restarts, 1u);
    // And a count that went back (a new device) anchors afresh too.
    ReportFrameClock(clock, AtFrame(10 * kRate), 512);
    EXPECT_EQ(FrameAtTime(clock, AtFrame(10 * kRate)), 512u);
    EXPECT_EQ(clock.restarts, 2u);
}

TEST(FrameClock, TimesBeforeTheFirstFrameAreFrameZero) {
    FrameClock clock;
    AnchorFrameClock(clock, kRate, kOrigin, 100);
    EXPECT_EQ(FrameAtTime(clock, kOrigin - std::chrono::seconds(1)), 0u);
    EXPECT_EQ(FramesInDuration(kRate, std::chrono::milliseconds(25)), 1200u);
    EXPECT_EQ(FramesInDuration(kRate, nanoseconds(-5)), 0u);
}

}  // namespace
}  // namespace quillmark
