// Knobs and faders gliding toward MIDI targets, one 16 ms tick at a time.

#include <cmath>
#include <limits>

#include "sequencer/AppMessages.h"
#include "sequencer/ControlGlide.h"
#include "tests/controls/ControlsFixture.h"

namespace quillmark::controls_test {
namespace {

// A glide needs a target stored at the row of its control and a running timer, and Target sets up
// both. The tests call ControlGlideTick by hand, so the timer is only watched to see when the
// glide has ended.
class ControlGlide : public ControlsTest {
protected:
    void Target(const char* name, double target) {
        controlTargets[static_cast<std::size_t>(Row(name))] = target;
        platform::SetWindowTimer(window_, kControlGlideTimerId, kControlGlidePeriodMs);
    }
    bool TimerRuns() const { return headless::TimerPeriod(window_, kControlGlideTimerId).has_value(); }
    double TargetOf(const char* name) const { return controlTargets[static_cast<std::size_t>(Row(name))]; }
};

TEST_F(ControlGlide, AGlideAcrossTheWholeRangeLandsOnItsSixteenthTick) {
    tempoKnob = {0.0, 0.0, 0, false};
    Target("rotary_002", 1.0);
    // A tick covers 35% of the distance left, so 0.65 of it remains. After 15 ticks that is
    // 0.65^15, about 0.0016, which is already below kGlideSnap, yet the knob is not at 1. The snap
    // is judged on the distance at the start of a tick, so the sixteenth lands.
    for (int tick = 1; tick <= 15; ++tick) {
        ControlGlideTick(window_);
        ASSERT_LT(tempoKnob.value, 1.0) << tick;
        ASSERT_TRUE(TimerRuns()) << tick;
    }
    EXPECT_LT(1.0 - tempoKnob.value, kGlideSnap);
    EXPECT_NEAR(tempoKnob.value, 1.0 - std::pow(0.65, 15), 1e-12);
    ControlGlideTick(window_);
    EXPECT_EQ(tempoKnob.value, 1.0);
    EXPECT_EQ(tempoBpm, 240.0);
    EXPECT_EQ(TargetOf("rotary_002"), kNoControlTarget);
    EXPECT_FALSE(TimerRuns());
}

TEST_F(ControlGlide, ATargetWithinTheSnapDistanceLandsInOneTick) {
    volumeKnob = {0.5, 0.5, 0, false};
    // The target is 0.0015 away, so the tick goes all the way instead of covering 35% of it.
    Target("rotary_001", 0.5015);
    ControlGlideTick(window_);
    EXPECT_EQ(volumeKnob.value, 0.5015);
    EXPECT_FALSE(TimerRuns());
}

TEST_F(ControlGlide, EachTickAppliesThePositionAndRepaintsTheControl) {
    Punch(0, 0);
    SetBit("sw_001", true);
    const int fader = Row("slider_001");
    Target("slider_001", 0.5);
    Target("rotary_001", 0.0);
    ClearRecords();
    ControlGlideTick(window_);
    // The first tick reaches 0.5 * 0.35 = 0.175 of the 650 pixel travel. That is 113.75, stored as
    // the whole offset 114.
    EXPECT_EQ(sliderOffsets[fader], static_cast<int32_t>(0.5 * 0.35 * 650 + 0.5));
    EXPECT_DOUBLE_EQ(volumeKnob.value, 0.65);
    EXPECT_TRUE(Invalidated(RepaintOf(Row("rotary_001"))));
    // One rectangle reaches from the left edge of the old handle to the right edge of the new one,
    // so no trace of the old handle stays on screen.
    const PixelRect handles{RepaintOf(fader).left, RepaintOf(fader).top, RepaintOf(fader, sliderOffsets[fader]).right,
                            RepaintOf(fader).bottom};
    EXPECT_TRUE(Invalidated(handles));
    // The limit of 30 ticks keeps a glide that does not land from hanging the test; the timer
    // check below then fails instead.
    for (int tick = 0; tick < 30 && TimerRuns(); ++tick) ControlGlideTick(window_);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(sliderOffsets[fader], 325);
    EXPECT_EQ(LineVolume(0), 0.5f);
    EXPECT_EQ(volumeKnob.value, 0.0);
    TriggerStep(0);
    EXPECT_EQ(NextBlockPeak(), 0);  // the master volume glided to 0
}

TEST_F(ControlGlide, AGlideTakesOverFromADrag) {
    const Point grab = Centre("rotary_002");
    ASSERT_TRUE(Press(grab));
    Target("rotary_002", 0.8);
    ControlGlideTick(window_);
    EXPECT_FALSE(tempoKnob.dragging);
    const double glided = tempoKnob.value;
    // The tick has ended the drag, so this move finds no knob in hand. Otherwise the mouse and the
    // glide would pull the knob in turn.
    KnobDrag(window_, grab.y - 100);
    EXPECT_EQ(tempoKnob.value, glided);
}

TEST_F(ControlGlide, TargetsThatCannotGlideAreDroppedAndOutOfRangeOnesLandAtTheEnd) {
    tempoKnob = {0.9, 0.9, 0, false};
    Target("sw_001", 1.0);      // a switch does not glide
    // A plain 35% step toward 7 would put the knob at 0.9 + 0.35 * 6.1 = 3.035, so the position
    // has to be limited to 1.
    Target("rotary_002", 7.0);  // beyond the top: glides to 1 and stops there
    // The distance to NaN does not compare as smaller than the snap, so such a target could not
    // land and would keep the timer running.
    controlTargets[static_cast<std::size_t>(Row("slider_002"))] = std::numeric_limits<double>::quiet_NaN();
    ControlGlideTick(window_);
    EXPECT_EQ(TargetOf("sw_001"), kNoControlTarget);
    EXPECT_FALSE(Bit("sw_001"));
    EXPECT_EQ(TargetOf("slider_002"), kNoControlTarget);
    EXPECT_EQ(sliderOffsets[Row("slider_002")], 0);
    for (int tick = 0; tick < 30 && TimerRuns(); ++tick) ControlGlideTick(window_);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(tempoKnob.value, 1.0);
    EXPECT_EQ(tempoBpm, 240.0);
}

// A timer started without any target must be ended by the tick itself, with no repaint.
TEST_F(ControlGlide, ATickWithNothingToDoStopsTheTimer) {
    platform::SetWindowTimer(window_, kControlGlideTimerId, kControlGlidePeriodMs);
    ControlGlideTick(window_);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(InvalidationCount(), 0u);
}

}  // namespace
}  // namespace quillmark::controls_test
