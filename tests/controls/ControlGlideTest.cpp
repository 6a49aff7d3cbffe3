// Knobs and faders gliding toward MIDI targets, one 16 ms tick at a time.

#include <cmath>
#include <limits>

#include "sequencer/AppMessages.h"
#include "sequencer/ControlGlide.h"
#include "tests/controls/ControlsFixture.h"

namespace quillmark::controls_test {
namespace {

// Target does by hand what a glide needs to start: an entry in controlTargets at the control's
// row, and the timer. The tests then call ControlGlideTick themselves. A tick moves every control
// that has a target, puts kNoControlTarget back once one has landed, and stops the timer when none
// is left.
class ControlGlide : public ControlsTest {
protected:
    void Target(const char* name, double target) {
        panel.controlTargets[static_cast<std::size_t>(Row(name))] = target;
        platform::SetWindowTimer(window_, kControlGlideTimerId, kControlGlidePeriodMs);
    }
    bool TimerRuns() const { return headless::TimerPeriod(window_, kControlGlideTimerId).has_value(); }
    double TargetOf(const char* name) const { return panel.controlTargets[static_cast<std::size_t>(Row(name))]; }
};

TEST_F(ControlGlide, AGlideAcrossTheWholeRangeLandsOnItsSixteenthTick) {
    panel.tempoKnob = {0.0, 0.0, 0, false};
    Target("rotary_002", 1.0);
    for (int tick = 1; tick <= 15; ++tick) {
        ControlGlideTick(sequencer, window_);
        ASSERT_LT(panel.tempoKnob.value, 1.0) << tick;
        ASSERT_TRUE(TimerRuns()) << tick;
    }
    EXPECT_LT(1.0 - panel.tempoKnob.value, kGlideSnap);
    EXPECT_NEAR(panel.tempoKnob.value, 1.0 - std::pow(0.65, 15), 1e-12);
    ControlGlideTick(sequencer, window_);
    EXPECT_EQ(panel.tempoKnob.value, 1.0);
    EXPECT_EQ(panel.tempoBpm, 240.0);
    EXPECT_EQ(TargetOf("rotary_002"), kNoControlTarget);
    EXPECT_FALSE(TimerRuns());
}

// The distance is 0.0015. An ordinary 35% step would stop at 0.500525.
TEST_F(ControlGlide, ATargetWithinTheSnapDistanceLandsInOneTick) {
    panel.volumeKnob = {0.5, 0.5, 0, false};
    Target("rotary_001", 0.5015);
    ControlGlideTick(sequencer, window_);
    EXPECT_EQ(panel.volumeKnob.value, 0.5015);
    EXPECT_FALSE(TimerRuns());
}

TEST_F(ControlGlide, EachTickAppliesThePositionAndRepaintsTheControl) {
    // A punched step on a line that is switched on makes a voice sound at the end of the test, so
    // the silent block there can only be due to the master volume.
    Punch(0, 0);
    SetBit("sw_001", true);
    const int fader = Row("slider_001");
    Target("slider_001", 0.5);
    Target("rotary_001", 0.0);
    ClearRecords();
    ControlGlideTick(sequencer, window_);
    // 0.5 * 0.35 * 650 is 113.75; adding 0.5 before the cut rounds it to 114.
    EXPECT_EQ(panel.sliderOffsets[fader], static_cast<int32_t>(0.5 * 0.35 * 650 + 0.5));
    EXPECT_DOUBLE_EQ(panel.volumeKnob.value, 0.65);
    EXPECT_TRUE(Invalidated(RepaintOf(Row("rotary_001"))));
    // One rectangle from the old handle's left edge to the new one's right edge, so no trace of
    // the old handle stays.
    const PixelRect handles{RepaintOf(fader).left, RepaintOf(fader).top,
                            RepaintOf(fader, panel.sliderOffsets[fader]).right, RepaintOf(fader).bottom};
    EXPECT_TRUE(Invalidated(handles));
    // The cap of 30 ticks keeps a glide that never lands from hanging the test.
    for (int tick = 0; tick < 30 && TimerRuns(); ++tick) ControlGlideTick(sequencer, window_);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(panel.sliderOffsets[fader], 325);
    EXPECT_EQ(LineVolume(panel, 0), 0.5f);
    EXPECT_EQ(panel.volumeKnob.value, 0.0);
    StartPlaying(sequencer, window_);  // step 0 sounds in the next block
    EXPECT_EQ(NextBlockPeak(), 0);  // the master volume glided to 0
    EXPECT_FALSE(Triggers().empty());
}

TEST_F(ControlGlide, AGlideTakesOverFromADrag) {
    const Point grab = Centre("rotary_002");
    ASSERT_TRUE(Press(grab));
    Target("rotary_002", 0.8);
    ControlGlideTick(sequencer, window_);
    EXPECT_FALSE(panel.tempoKnob.dragging);
    const double glided = panel.tempoKnob.value;
    // The tick has ended the drag. A live one would add 100/420 here and fight the glide.
    KnobDrag(sequencer, window_, grab.y - 100);
    EXPECT_EQ(panel.tempoKnob.value, glided);
}

TEST_F(ControlGlide, TargetsThatCannotGlideAreDroppedAndOutOfRangeOnesLandAtTheEnd) {
    panel.tempoKnob = {0.9, 0.9, 0, false};
    Target("sw_001", 1.0);      // a switch does not glide
    Target("rotary_002", 7.0);  // beyond the top: glides to 1 and stops there
    // NaN fails every comparison, so it would never come within the snap distance and the timer
    // would run on. The timer is already set by the calls above, so writing the entry is enough.
    panel.controlTargets[static_cast<std::size_t>(Row("slider_002"))] = std::numeric_limits<double>::quiet_NaN();
    ControlGlideTick(sequencer, window_);
    EXPECT_EQ(TargetOf("sw_001"), kNoControlTarget);
    EXPECT_FALSE(Bit("sw_001"));
    EXPECT_EQ(TargetOf("slider_002"), kNoControlTarget);
    EXPECT_EQ(panel.sliderOffsets[Row("slider_002")], 0);
    for (int tick = 0; tick < 30 && TimerRuns(); ++tick) ControlGlideTick(sequencer, window_);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(panel.tempoKnob.value, 1.0);
    EXPECT_EQ(panel.tempoBpm, 240.0);
}

// The tick has to stop the timer itself, or it would keep firing every period for nothing.
TEST_F(ControlGlide, ATickWithNothingToDoStopsTheTimer) {
    platform::SetWindowTimer(window_, kControlGlideTimerId, kControlGlidePeriodMs);
    ControlGlideTick(sequencer, window_);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(InvalidationCount(), 0u);
}

}  // namespace
}  // namespace quillmark::controls_test
