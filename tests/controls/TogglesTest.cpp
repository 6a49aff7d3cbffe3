// The plain on/off switches: the instrument switches, sw_014 and the power switch.

#include "sequencer/AppMessages.h"
#include "tests/controls/ControlsFixture.h"
#include "ui/Renderer.h"

namespace quillmark::controls_test {
namespace {

// Covers switches that flip one bit of the panel, and what that bit does to the sound. Instrument
// switches are pressed on and off again over a punched step. Switches with another role are
// offered straight to HandleToggleClick, which must refuse them. The power switch is the exception
// among the toggles: its press goes one way, silencing the engine and starting a timer whose tick
// destroys the window.
class Toggles : public ControlsTest {};

TEST_F(Toggles, InstrumentSwitchesChooseWhatAHoleSounds) {
    const struct {
        const char* name;
        int line;
        int side;
    } cases[] = {{"sw_001", 0, kSideA}, {"sw_026", 1, kSideB}, {"sw_005", 4, kSideA}, {"sw_017", 5, kSideB}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Punch(c.line, 6);
        SetFader(c.line, 650);
        // Each case presses twice and so repaints twice; without this the count of exactly one
        // below would fail from the second case on.
        ClearRecords();
        ASSERT_TRUE(Press(c.name));
        EXPECT_TRUE(Bit(c.name));
        EXPECT_TRUE(IsElementLit(sequencer, Row(c.name)));
        EXPECT_TRUE(Invalidated(RepaintOf(Row(c.name))));
        EXPECT_EQ(headless::PaintNowCount(window_), 1);  // repainted at once
        EXPECT_EQ(VoicesOfStep(6), (std::vector<Trigger>{{Sample(c.line, c.side), 1.0f}}));

        ASSERT_TRUE(Press(c.name));
        EXPECT_FALSE(Bit(c.name));
        // The hole and the fader are still in place, so the silence comes from the switch alone.
        EXPECT_EQ(VoicesOfStep(6), std::vector<Trigger>{});
        transport.livePattern = {};
    }
}

TEST_F(Toggles, SwitchesWithARoleAreNotPlainToggles) {
    for (const char* name : {"sw_007", "sw_008", "sw_009", "sw_016", "sw_018", "sw_023", "bottone_001"}) {
        SCOPED_TRACE(name);
        const Point p = Centre(name);
        // Called directly because Press would find the control's own role and succeed.
        EXPECT_FALSE(HandleToggleClick(sequencer, window_, p.x, p.y));
    }
    // Checks the bits as well as the return value, since a refused click could still have flipped
    // one.
    EXPECT_EQ(panel.toggleBits.count(), 1u);  // only the power switch, as at the start
}

TEST_F(Toggles, PowerSwitchSilencesAtOnceAndEndsTheProgramASecondLater) {
    Punch(5, 0);
    SetBit("sw_017", true);
    SetFader(5, 650);
    ASSERT_TRUE(Press("sw_007"));
    ASSERT_GT(NextBlockPeak(), 0);

    ClearRecords();
    ASSERT_TRUE(Press("pw_001"));
    EXPECT_TRUE(sequencer.powerOffPending);
    EXPECT_FALSE(transport.running);
    EXPECT_FALSE(Bit("pw_001"));
    EXPECT_FALSE(IsElementLit(sequencer, Row("pw_001")));
    EXPECT_TRUE(Invalidated(RepaintOf(Row("pw_001"))));
    EXPECT_EQ(NextBlockPeak(), 0);  // the voice still plays, at no volume
    // Unlike pattern view, which stops the voices, this leaves them active and takes only their
    // level away.
    EXPECT_FALSE(Triggers().empty());
    EXPECT_FALSE(TimelineRunning());
    EXPECT_FALSE(PlayheadTimer().has_value());
    EXPECT_EQ(headless::TimerPeriod(window_, kPowerOffTimerId), kPowerOffDelayMs);
    EXPECT_FALSE(headless::WasDestroyed(window_));

    // A second press within the second changes nothing.
    ClearRecords();
    ASSERT_TRUE(Press("pw_001"));
    EXPECT_FALSE(Bit("pw_001"));
    EXPECT_EQ(InvalidationCount(), 0u);
    EXPECT_EQ(headless::TimerPeriod(window_, kPowerOffTimerId), kPowerOffDelayMs);

    // Runs the timer's handler by hand, so the test doesn't wait out the delay.
    PowerOffTimerTick(window_);
    EXPECT_TRUE(headless::WasDestroyed(window_));
    EXPECT_FALSE(headless::TimerPeriod(window_, kPowerOffTimerId).has_value());
}

TEST_F(Toggles, AfterThePowerSwitchTheVolumeKnobCannotBringTheSoundBack) {
    Punch(0, 0);
    SetBit("sw_001", true);
    SetFader(0, 650);
    // Half way up, which leaves the wheel room to raise the value.
    panel.volumeKnob = {0.5, 0.5, 0, false};
    ASSERT_TRUE(Press("pw_001"));
    StartPlaying(sequencer, window_);  // a step that still comes
    // One frame is enough to start step 0, so a voice is already playing when the knob turns and
    // the zero peak below is not just an idle engine.
    testing::RenderFrames(sound.audioEngine, 1);
    ASSERT_FALSE(Triggers().empty());

    const platform::PixelRect outer = platform::WindowScreenRect(window_);
    const Point knob = Centre("rotary_001");
    // The wheel position is given in screen coordinates, so the window's corner is added to the
    // knob's place inside it.
    ASSERT_TRUE(KnobWheel(sequencer, window_, 4 * kWheelNotch, 0, outer.left + knob.x, outer.top + knob.y));
    // The knob itself still turns; only the sound stays off.
    EXPECT_GT(panel.volumeKnob.value, 0.5);
    EXPECT_EQ(NextBlockPeak(), 0);
}

}  // namespace
}  // namespace quillmark::controls_test
