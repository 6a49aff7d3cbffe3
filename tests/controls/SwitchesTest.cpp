// The buttons with a role of their own: run, pattern view, length, clear-all, line-clear, and
// the step keys — what they change, what they sound and what they light.

#include "sequencer/AppMessages.h"
#include "tests/controls/ControlsFixture.h"
#include "ui/Renderer.h"

namespace quillmark::controls_test {
namespace {

// Presses buttons by name or by point, then compares what the transport holds, which voices the
// engine started and which rows are lit or repainted. Punch, SetBit and SetFader prepare the
// pattern and panel directly, so the press under test is the one that goes through the mouse path.
// ClearRecords separates the repaints of the setup from those of the press that follows. Time
// passes by rendering frames through NextBlockPeak, PlayNextStep or PlayUntilStep, so a step
// arrives once enough frames have been rendered.
class Switches : public ControlsTest {};

TEST_F(Switches, RunSwitchSoundsStepZeroOnTheNextSpanAndTheTimelinePlaysStepOneAStepLater) {
    Punch(0, 0);
    Punch(3, 1);
    SetBit("sw_001", true);
    SetBit("sw_004", true);
    SetFader(0, 650);
    SetFader(3, 325);
    // A stale counter, so the 0 expected after the press can only come from the press itself.
    transport.currentStep = 7;

    // Taken before the press because no frame is rendered by pressing: the first voice must start
    // on exactly this frame, the first one of the next block.
    const uint64_t pressed = sound.audioEngine.RenderedFrameCount();
    ASSERT_TRUE(Press("sw_007"));
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_TRUE(IsElementLit(sequencer, Row("sw_007")));
    EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_007"))));
    EXPECT_GE(headless::PaintNowCount(window_), 1);
    EXPECT_EQ(PlayheadTimer(), kPlayheadPeriodMs);

    // The next period the device asks for begins with step 0.
    EXPECT_GT(NextBlockPeak(), 0);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(0, kSideA), 1.0f}}));
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, pressed);

    // The engine plays step 1 a step's time later (120 BPM) and the panel follows.
    SilenceEngine();
    // Step 0 was already rendered by NextBlockPeak above, so the next step to arrive is 1.
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(3, kSideA), 0.5f}}));
    // At 120 BPM a beat lasts half a second and a step a quarter of that, 0.125 s, which is 6000
    // frames at 48000 a second.
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, pressed + 6000);
}

TEST_F(Switches, RunSwitchStopsDarkeningThePlayingColumnAndRestartsFromStepZero) {
    Punch(2, 5);
    Punch(4, 0);
    ASSERT_TRUE(Press("sw_007"));
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 5));
    ClearRecords();

    ASSERT_TRUE(Press("sw_007"));
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(transport.currentStep, 5u);  // a stop keeps the counter
    EXPECT_TRUE(Invalidated(RepaintOf(KeyRow(2, 5))));
    EXPECT_FALSE(IsElementLit(sequencer, KeyRow(2, 5)));
    EXPECT_FALSE(IsElementLit(sequencer, Row("sw_007")));
    EXPECT_FALSE(IsElementLit(sequencer, FindBeatLampRow()));
    EXPECT_TRUE(Triggers().empty());
    EXPECT_FALSE(TimelineRunning());
    EXPECT_FALSE(PlayheadTimer().has_value());
    // The frame limit is worth eight steps of 6000 frames, so a timeline still running would have
    // reached one long before it.
    EXPECT_FALSE(PlayNextStep(sequencer, window_, 48'000)) << "a second passes without a step";
    EXPECT_EQ(transport.currentStep, 5u);

    // Forgets the repaints of the stop, so those expected below belong to the restart.
    ClearRecords();
    ASSERT_TRUE(Press("sw_007"));
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_TRUE(Invalidated(RepaintOf(KeyRow(4, 0))));
    EXPECT_TRUE(IsElementLit(sequencer, KeyRow(4, 0)));
    // The lamp shows the first beat of the restart, not the step the stop left behind.
    EXPECT_TRUE(transport.beatLampLit);
    EXPECT_TRUE(Invalidated(RepaintOf(FindBeatLampRow())));
    // And the timeline restarts there too: its first step is step 0, then 1.
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    // The press has already set the counter to 0, but no frame has been rendered since. The first
    // step to arrive is therefore step 0 itself, and only the second moves the counter to 1.
    EXPECT_EQ(transport.currentStep, 0u);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 1u);
}

TEST_F(Switches, PatternViewLightsThePatternAndSilencesUntilSwitchedOff) {
    Punch(1, 3);
    Punch(5, 9);
    SetBit("sw_002", true);
    SetFader(1, 650);
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 3));
    ASSERT_FALSE(Triggers().empty());

    ASSERT_TRUE(Press("sw_008"));
    EXPECT_TRUE(transport.patternView);
    EXPECT_TRUE(sound.audioEngine.IsMuted());
    EXPECT_EQ(NextBlockPeak(), 0);
    EXPECT_TRUE(Triggers().empty());  // the voices were stopped, not only muted
    EXPECT_TRUE(IsElementLit(sequencer, KeyRow(1, 3)));
    EXPECT_TRUE(IsElementLit(sequencer, KeyRow(5, 9)));
    EXPECT_TRUE(Invalidated(RepaintOf(KeyRow(1, 3))));
    EXPECT_TRUE(Invalidated(RepaintOf(KeyRow(5, 9))));
    EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_008"))));

    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 3));  // round again to the punched step
    EXPECT_TRUE(Triggers().empty());

    ASSERT_TRUE(Press("sw_008"));
    EXPECT_FALSE(transport.patternView);
    EXPECT_FALSE(sound.audioEngine.IsMuted());
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 3));
    // Sounding again on the same step shows that the hole, the switch and the fader came through
    // pattern view unchanged, and that the silence before was not an empty pattern.
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(1, kSideA), 1.0f}}));
}

TEST_F(Switches, LengthSwitchResetsTheCounterOnlyWhenItIsBeyondTheNewEnd) {
    // The counter survives only if it is below the new length. With length 5 the steps are 0 to 4,
    // so 9 and 5 both go back to 0 while 3 stays.
    const struct {
        const char* name;
        uint64_t length;
        uint64_t step;
        uint64_t expectedLength;
        uint64_t expectedStep;
    } cases[] = {
        {"sw_009", 16, 9, 5, 0},   // beyond the end: back to 0
        {"sw_009", 16, 5, 5, 0},   // on the end: back to 0
        {"sw_009", 16, 3, 5, 3},   // inside: goes on
        {"sw_013", 5, 4, 12, 4},   // longer
        {"sw_016", 16, 11, 16, 11},  // the length it has: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.step);
        // The case before leaves the timeline running at its own length, so it is stopped before
        // the length is written directly into the transport.
        StopPlaying(sequencer, window_);
        transport.sequenceLength = c.length;
        ASSERT_TRUE(PlayUntilStep(sequencer, window_, c.step));
        ClearRecords();
        ASSERT_TRUE(Press(c.name));
        EXPECT_EQ(transport.sequenceLength, c.expectedLength);
        EXPECT_EQ(transport.currentStep, c.expectedStep);
        ASSERT_TRUE(PlayNextStep(sequencer, window_));
        // A counter put back to 0 counts as step 0 already played: the next is 1, not 0 again as
        // after a restart. A counter that was kept goes on from where it was, so 3 is followed by
        // 4 and, at length 12, 4 by 5.
        EXPECT_EQ(transport.currentStep, (c.expectedStep + 1) % c.expectedLength);
    }
}

// The transport starts out at length 16, which is why sw_016 is the switch that must go dark. The
// exact repaint count catches a press that redraws more than the two switches.
TEST_F(Switches, LengthSwitchLightsTheNewLengthAndDarkensTheOld) {
    ASSERT_TRUE(Press("sw_011"));
    EXPECT_EQ(transport.sequenceLength, 9u);
    EXPECT_TRUE(IsElementLit(sequencer, Row("sw_011")));
    EXPECT_FALSE(IsElementLit(sequencer, Row("sw_016")));
    EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_011"))));
    EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_016"))));
    EXPECT_EQ(InvalidationCount(), 2u);  // stopped at step 0: nothing else changes

    ClearRecords();
    ASSERT_TRUE(Press("sw_011"));  // its own length again
    EXPECT_EQ(InvalidationCount(), 0u);
    EXPECT_EQ(headless::PaintNowCount(window_), 0);
}

TEST_F(Switches, ClearAllEmptiesThePatternLitWhileHeldAndReleasedAnywhere) {
    Punch(0, 0);
    Punch(5, 15);
    const int button = Row("sw_018");
    ASSERT_TRUE(Press("sw_018"));
    EXPECT_EQ(transport.livePattern, Pattern{});
    EXPECT_TRUE(sequencer.held.clearAllHeld);
    EXPECT_TRUE(IsElementLit(sequencer, button));
    // With the mouse captured, the window still gets the release when the pointer has left it, so
    // the button cannot stay lit.
    EXPECT_EQ(headless::MouseCaptureOwner(), window_);
    EXPECT_TRUE(Invalidated(RepaintOf(KeyRow(0, 0))));
    EXPECT_TRUE(Invalidated(RepaintOf(KeyRow(5, 15))));
    EXPECT_TRUE(Triggers().empty());

    // The release comes wherever the mouse is; it needs no point.
    ClearRecords();
    EXPECT_TRUE(ReleaseHeldButtons(sequencer.held, window_));
    EXPECT_FALSE(IsElementLit(sequencer, button));
    EXPECT_TRUE(Invalidated(RepaintOf(button)));
    EXPECT_GE(headless::PaintNowCount(window_), 1);
    // Nothing is held any more, so a second release reports false and has no button to darken.
    EXPECT_FALSE(ReleaseHeldButtons(sequencer.held, window_));
}

TEST_F(Switches, LineClearEmptiesOnlyItsLineWhileItLightsWhenHeld) {
    const struct {
        const char* name;
        int line;
    } cases[] = {{"sw_029", 0}, {"sw_027", 1}, {"sw_025", 2}, {"sw_023", 3}, {"sw_021", 4}, {"sw_019", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled afresh for each case, as the line emptied by the case before would otherwise look
        // wrongly cleared here.
        for (auto& line : transport.livePattern) line.fill(true);
        ASSERT_TRUE(Press(c.name));
        for (int line = 0; line < kPatternLines; ++line) {
            const bool expected = line != c.line;
            for (int step = 0; step < kPatternSteps; ++step) {
                ASSERT_EQ(transport.livePattern[line][step], expected) << line << ", " << step;
            }
        }
        EXPECT_EQ(sequencer.held.heldLineClear, Row(c.name));
        EXPECT_TRUE(IsElementLit(sequencer, Row(c.name)));
        Release();
        EXPECT_FALSE(IsElementLit(sequencer, Row(c.name)));
    }
}

TEST_F(Switches, AStepKeyTogglesItsHoleAndLightsOnlyWhileHeld) {
    SetBit("sw_002", true);
    SetFader(1, 650);
    const int key = Row("bottone_017");  // line 1, step 0
    ASSERT_TRUE(Press("bottone_017"));
    EXPECT_TRUE(transport.livePattern[1][0]);
    EXPECT_EQ(sequencer.held.heldStepKey, key);
    EXPECT_TRUE(IsElementLit(sequencer, key));
    EXPECT_TRUE(Invalidated(RepaintOf(key)));
    EXPECT_EQ(headless::MouseCaptureOwner(), window_);
    EXPECT_TRUE(Triggers().empty());  // punching never sounds

    Release();
    // The hole is still punched here. While stopped, the light follows the finger and not the
    // pattern.
    EXPECT_FALSE(IsElementLit(sequencer, key));
    ASSERT_TRUE(Press("bottone_017"));
    EXPECT_FALSE(transport.livePattern[1][0]);
    Release();
    EXPECT_EQ(transport.livePattern, Pattern{});
}

TEST_F(Switches, APunchedKeyWhileRunningIsHeardWhenItsStepComesUp) {
    SetBit("sw_028", true);
    SetFader(0, 650);
    // Stops one step short of the hole about to be punched, so the very next step has to play it.
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 2));
    ASSERT_TRUE(Press("bottone_004"));  // line 0, step 3
    Release();
    EXPECT_TRUE(Triggers().empty());
    ASSERT_TRUE(PlayNextStep(sequencer, window_));  // the window publishes the score first
    EXPECT_EQ(transport.currentStep, 3u);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(0, kSideB), 1.0f}}));
}

TEST_F(Switches, TheLengthSwitchOverThePlainToggleWinsWhereTheyOverlap) {
    UseDesignSizedWindow();  // one client pixel per design pixel
    const struct {
        Point at;
        uint64_t length;
        bool toggled;
    } cases[] = {
        {{5300, 4600}, 15, false},  // under both: sw_015
        {{5401, 4600}, 16, true},   // only sw_014, right of sw_015
        {{5300, 4700}, 16, true},   // only sw_014, below sw_015
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.x);
        SCOPED_TRACE(c.at.y);
        // Both are put back for each case because presses add up: the first leaves length 15, and
        // the second leaves sw_014 on, so the third press would switch it off instead of on.
        transport.sequenceLength = 16;
        SetBit("sw_014", false);
        ASSERT_TRUE(Press(c.at));
        EXPECT_EQ(transport.sequenceLength, c.length);
        EXPECT_EQ(Bit("sw_014"), c.toggled);
    }
}

}  // namespace
}  // namespace quillmark::controls_test
