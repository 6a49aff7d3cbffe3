/*
 * Drives the reverb directly, one stereo frame at a time, and pins its delay lengths, its
 * coefficients and its output. Process carries state from call to call, so each test builds its
 * own instances and feeds them impulses, bursts or steady input. Delays are also measured from
 * outside, by the first non-zero frame after an impulse. Most comparisons of output are exact,
 * because silence here means zero and not merely quiet.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "audio/dsp/Plate70Reverb.h"

namespace quillmark::dsp {
namespace {

constexpr double kRate = 48000.0;

// Frame index of the first non-zero output on each channel after a unit impulse at frame 0.
struct FirstOutput {
    int left = -1;
    int right = -1;
};

// The reverb must not be ringing yet, since an old tail would be taken for the answer. A channel
// that stays silent throughout keeps -1, so `frames` has to reach past the expected start.
FirstOutput ImpulseResponseStart(Plate70Reverb& reverb, int frames) {
    FirstOutput first;
    for (int f = 0; f < frames; ++f) {
        const float in = f == 0 ? 1.0f : 0.0f;
        const StereoFrame out = reverb.Process(in, in);
        if (first.left < 0 && out.left != 0.0f) first.left = f;
        if (first.right < 0 && out.right != 0.0f) first.right = f;
    }
    return first;
}

TEST(Plate70Reverb, DelayLengthsAt48kHz) {
    Plate70Reverb reverb;
    reverb.Prepare(kRate);
    // Each right line is 25 frames longer than its left twin, so the two channels answer the same
    // input at different times.
    const std::array<uint32_t, 8> combLeft = {1214, 1293, 1389, 1475, 1547, 1622, 1694, 1760};
    const std::array<uint32_t, 8> combRight = {1239, 1318, 1414, 1500, 1572, 1647, 1719, 1785};
    const std::array<uint32_t, 4> allpassLeft = {605, 480, 371, 244};
    const std::array<uint32_t, 4> allpassRight = {630, 505, 396, 269};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(reverb.CombLength(0, i), combLeft[i]) << "left comb " << i;
        EXPECT_EQ(reverb.CombLength(1, i), combRight[i]) << "right comb " << i;
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(reverb.AllpassLength(0, k), allpassLeft[k]) << "left allpass " << k;
        EXPECT_EQ(reverb.AllpassLength(1, k), allpassRight[k]) << "right allpass " << k;
    }
    // 210 ms at 48 kHz. The longest pre-delay, 200 ms, needs 9600 frames, which leaves 480 to
    // spare.
    EXPECT_EQ(reverb.PreDelayLength(), 10080u);
}

TEST(Plate70Reverb, ZeroRateBehavesAsOneHertz) {
    Plate70Reverb reverb;
    reverb.Prepare(0.0);
    EXPECT_EQ(reverb.SampleRate(), 1.0);
    // 1214 frames at 48 kHz are about 25 ms, a fraction of a frame at 1 Hz, so the lengths need a
    // floor: 1 for combs and allpasses, 8 for the pre-delay.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(reverb.CombLength(0, i), 1u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(reverb.AllpassLength(1, k), 1u);
    EXPECT_EQ(reverb.PreDelayLength(), 8u);
}

TEST(Plate70Reverb, SilentBeforePrepare) {
    Plate70Reverb reverb;
    for (int f = 0; f < 100; ++f) {
        const StereoFrame out = reverb.Process(1.0f, -1.0f);
        ASSERT_EQ(out.left, 0.0f);
        ASSERT_EQ(out.right, 0.0f);
    }
}

// The shortest comb (1214 frames left, 1239 right) decides when the wet signal starts;
// the pre-delay adds its whole-frame delay in front of it.
TEST(Plate70Reverb, PreDelayShiftsTheImpulseResponse) {
    struct Case {
        float preDelayMs;
        int delayFrames;
    };
    // At 48 frames per ms, 5 ms is 240 frames and the left side starts at 240 + 1214 = 1454. 500
    // ms is clamped to 200 and gives 9600 frames again.
    for (const Case c : {Case{0.0f, 0}, Case{5.0f, 240}, Case{200.0f, 9600}, Case{500.0f, 9600}}) {
        Plate70Reverb reverb;
        reverb.Prepare(kRate);
        reverb.SetPreDelay(c.preDelayMs);
        const FirstOutput first = ImpulseResponseStart(reverb, 12000);
        EXPECT_EQ(first.left, c.delayFrames + 1214) << c.preDelayMs << " ms";
        EXPECT_EQ(first.right, c.delayFrames + 1239) << c.preDelayMs << " ms";
    }
}

TEST(Plate70Reverb, FullWidthHasNoCrossfeed) {
    Plate70Reverb reverb;
    reverb.Prepare(kRate);
    reverb.SetWidth(1.0f);
    EXPECT_EQ(reverb.Wet2(), 0.0f);
    // The left network answers at 1214 frames; without crossfeed the right stays silent
    // until its own network answers at 1239.
    EXPECT_EQ(ImpulseResponseStart(reverb, 2000).right, 1239);

    Plate70Reverb narrower;
    narrower.Prepare(kRate);
    narrower.SetWidth(0.5f);
    // Below full width the left network leaks into the right output, which therefore starts at the
    // left's 1214.
    EXPECT_EQ(ImpulseResponseStart(narrower, 2000).right, 1214);
}

TEST(Plate70Reverb, ZeroWidthGivesIdenticalChannels) {
    Plate70Reverb reverb;
    reverb.Prepare(kRate);
    reverb.SetWidth(0.0f);
    bool heardSomething = false;
    for (int f = 0; f < 6000; ++f) {
        const float in = (f % 700 == 0) ? 0.8f : 0.0f;
        // The inputs differ, so equal outputs must come from the mix: at width 0 both networks
        // enter each channel with the same weight.
        const StereoFrame out = reverb.Process(in, -0.3f * in);
        ASSERT_EQ(out.left, out.right) << "frame " << f;
        heardSomething = heardSomething || out.left != 0.0f;
    }
    EXPECT_TRUE(heardSomething);
}

TEST(Plate70Reverb, ZeroWetIsSilent) {
    Plate70Reverb reverb;
    reverb.Prepare(kRate);
    reverb.SetWet(0.0f);
    for (int f = 0; f < 5000; ++f) {
        const StereoFrame out = reverb.Process(0.9f, 0.9f);
        ASSERT_EQ(out.left, 0.0f);
        ASSERT_EQ(out.right, 0.0f);
    }
}

TEST(Plate70Reverb, ResetSilencesARingingTail) {
    Plate70Reverb reverb;
    reverb.Prepare(kRate);
    for (int f = 0; f < 3000; ++f) reverb.Process(f < 100 ? 1.0f : 0.0f, 0.0f);
    ASSERT_NE(reverb.Process(0.0f, 0.0f).left, 0.0f) << "tail should ring before the reset";
    reverb.Reset();
    // Runs longer than the longest line, the 10080 frames of pre-delay, so a slot the reset missed
    // would have time to come round.
    for (int f = 0; f < 20000; ++f) {
        const StereoFrame out = reverb.Process(0.0f, 0.0f);
        ASSERT_EQ(out.left, 0.0f) << "frame " << f;
        ASSERT_EQ(out.right, 0.0f) << "frame " << f;
    }
    EXPECT_EQ(reverb.CombLength(0, 0), 1214u) << "reset keeps the sizes";
}

TEST(Plate70Reverb, SettersClampAndDeriveCoefficients) {
    struct Case {
        float room, damping, wet, width;
        float feedback, damp, wet1, wet2;
    };
    // The rows follow feedback = 0.70 + 0.28 * room and damp = 0.4 * damping. Wet is scaled by 3,
    // then split: wet1 gets (1 + width) / 2 of it and wet2 gets (1 - width) / 2. With all four at
    // 0.5 that is 1.5 * 0.75 = 1.125 and 1.5 * 0.25 = 0.375.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 0.70f, 0.0f, 3.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f, 0.98f, 0.4f, 1.5f, 1.5f},
        {-2.0f, 7.0f, 3.0f, -1.0f, 0.70f, 0.4f, 1.5f, 1.5f},  // clamped into 0 … 1
        {0.5f, 0.5f, 0.5f, 0.5f, 0.84f, 0.2f, 1.125f, 0.375f},
    };
    for (const Case& c : cases) {
        Plate70Reverb reverb;
        reverb.SetRoomSize(c.room);
        reverb.SetDamping(c.damping);
        reverb.SetWet(c.wet);
        reverb.SetWidth(c.width);
        EXPECT_NEAR(reverb.Feedback(), c.feedback, 1e-6f);
        EXPECT_NEAR(reverb.Damp(), c.damp, 1e-6f);
        EXPECT_NEAR(reverb.Wet1(), c.wet1, 1e-6f);
        EXPECT_NEAR(reverb.Wet2(), c.wet2, 1e-6f);
    }
    Plate70Reverb reverb;
    reverb.SetPreDelay(250.0f);
    EXPECT_EQ(reverb.PreDelayMs(), 200.0f);
    reverb.SetPreDelay(-3.0f);
    EXPECT_EQ(reverb.PreDelayMs(), 0.0f);
}

TEST(Plate70Reverb, SetAllMatchesSettingOneByOne) {
    Plate70Reverb together;
    Plate70Reverb oneByOne;
    together.Prepare(kRate);
    oneByOne.Prepare(kRate);
    together.SetAll(0.92f, 0.42f, 1.0f, 26.0f, 1.0f);
    oneByOne.SetRoomSize(0.92f);
    oneByOne.SetDamping(0.42f);
    oneByOne.SetWidth(1.0f);
    oneByOne.SetPreDelay(26.0f);
    oneByOne.SetWet(1.0f);
    // 26 ms is 1248 frames, so sound starts at 1248 + 1214 = 2462 and the last 1500 or so frames
    // compare a real tail.
    for (int f = 0; f < 4000; ++f) {
        const float in = f < 10 ? 0.5f : 0.0f;
        const StereoFrame a = together.Process(in, in);
        const StereoFrame b = oneByOne.Process(in, in);
        ASSERT_EQ(a.left, b.left);
        ASSERT_EQ(a.right, b.right);
    }
}

TEST(Plate70Reverb, TailDecaysToExactZeroWithoutDenormals) {
    Plate70Reverb reverb;
    reverb.Prepare(kRate);
    for (int f = 0; f < 10; ++f) reverb.Process(1.0f, 1.0f);
    const int limit = 48000 * 60;
    int f = 0;
    StereoFrame out{1.0f, 1.0f};
    // The output is also zero before the shortest comb first answers, so a silent frame may end
    // the loop only after one second.
    for (; f < limit && (out.left != 0.0f || out.right != 0.0f || f < 48000); ++f) {
        out = reverb.Process(0.0f, 0.0f);
        ASSERT_NE(std::fpclassify(out.left), FP_SUBNORMAL) << "frame " << f;
        ASSERT_NE(std::fpclassify(out.right), FP_SUBNORMAL) << "frame " << f;
    }
    EXPECT_LT(f, limit) << "the tail never reached exact silence";
}

}  // namespace
}  // namespace quillmark::dsp
