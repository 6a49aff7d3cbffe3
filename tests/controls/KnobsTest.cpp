// The tempo and master volume knobs: drags, wheel turns, the typed tempo, and what each one
// changes in the sound, the clock and the picture.

#include <cmath>
#include <limits>

#include "panel/TopBarLayout.h"
#include "sequencer/Tempo.h"
#include "tests/controls/ControlsFixture.h"

namespace quillmark::controls_test {
namespace {

// Knob positions run from 0 to 1, and the tempo is 40 + 200 * position. A drag counts client
// pixels from the height of the grab, 420 for the whole range, and the wheel adds a fixed amount
// for each notch. Both end in the same knob state and pass the result on to the tempo or the
// master gain.
class Knobs : public ControlsTest {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it.
    void GrabTempoKnob() {
        grab_ = Centre("rotary_002");
        ASSERT_TRUE(Press(grab_));
    }
    // Client y grows downward, so up is subtracted. The distance is the total since the grab, not
    // since the last move: calls with 4, 8 and 12 end 12 pixels up, not 24.
    void DragBy(int32_t up) { KnobDrag(sequencer, window_, grab_.y - up); }

    // The wheel is reported in screen coordinates, unlike presses and moves, so the window's
    // corner is added to the client point.
    bool Wheel(const char* name, int32_t delta, uint32_t flags) {
        const platform::PixelRect outer = platform::WindowScreenRect(window_);
        const Point p = Centre(name);
        return KnobWheel(sequencer, window_, delta, flags, outer.left + p.x, outer.top + p.y);
    }

    PixelRect TempoReadout() const { return GrowRect(TopBarLayout(kUsualClient.width).tempo, 2); }

    // The step the timeline's next tempo edit gives, in frames.
    double TimelineStep() {
        return sound.audioEngine.EditTimeline([](StepTimeline& timeline) { return timeline.nextFramesPerStep; });
    }

    // DragBy measures from here, so a test that presses another knob must store its point in this
    // member first.
    Point grab_{};
};

// Without Shift, 84 pixels are 84/420 = 0.2 of the range, so 0.4 becomes 0.6 and the tempo 160.
// With Shift the same move gives a quarter of that, 0.05, so the position is 0.45 and the tempo
// 130.
TEST_F(Knobs, DraggingTheTempoKnobUpRaisesTheTempo) {
    const struct {
        bool shift;
        int32_t up;
        double value;
        double bpm;
    } cases[] = {
        {false, 84, 0.6, 160.0},
        {true, 84, 0.45, 130.0},
        {false, -42, 0.3, 100.0},
        {false, 5000, 1.0, 240.0},  // far beyond the ends stops there
        {false, -5000, 0.0, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up);
        SCOPED_TRACE(c.shift);
        panel.tempoKnob = {0.4, 0.4, 0, false};
        panel.tempoBpm = 120.0;
        headless::SetKeyModifiers({c.shift, false});
        GrabTempoKnob();
        EXPECT_EQ(headless::MouseCaptureOwner(), window_);
        DragBy(c.up);
        EXPECT_DOUBLE_EQ(panel.tempoKnob.value, c.value);
        EXPECT_DOUBLE_EQ(panel.tempoBpm, c.bpm);
        Release();
        EXPECT_FALSE(panel.tempoKnob.dragging);
        EXPECT_EQ(sequencer.controlDrag.knobDragRow, -1);
    }
}

// The second grab has to start from the limited 1.0, so 42 pixels down give 0.9 at once. If the
// overshoot of the first drag were kept, the knob would seem stuck at the top until it was used
// up.
TEST_F(Knobs, AGrabAfterAClampedDragStartsFromTheClampedValue) {
    GrabTempoKnob();
    DragBy(5000);
    Release();
    ASSERT_EQ(panel.tempoKnob.value, 1.0);
    GrabTempoKnob();
    DragBy(-42);
    EXPECT_DOUBLE_EQ(panel.tempoKnob.value, 0.9);
    EXPECT_DOUBLE_EQ(panel.tempoBpm, 220.0);
}

TEST_F(Knobs, ADragReachesTheRunningTimelineAndTheReadoutAtEveryMove) {
    StartPlaying(sequencer, window_);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    GrabTempoKnob();
    ClearRecords();
    for (int32_t up = 4; up <= 12; up += 4) {
        DragBy(up);
        EXPECT_DOUBLE_EQ(TimelineStep(), FramesPerStep(panel.tempoBpm, kOutputRate)) << up;
    }
    EXPECT_EQ(TimesInvalidated(TempoReadout()), 3);
    EXPECT_DOUBLE_EQ(panel.tempoBpm, 120.0 + 200.0 * 12.0 / 420.0);
    // The step already due keeps its place; the one after it comes at the dragged tempo.
    const uint64_t first = sound.audioEngine.RenderedFrameCount() - 1;
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    const uint64_t due = sound.audioEngine.RenderedFrameCount() - 1;
    // 6000 frames are one step at 120 BPM. This step was placed before the drag, and moving it now
    // would make the beat jump.
    EXPECT_EQ(due, first + 6000);
    // The tempo is now about 125.71 BPM, or 5727.27 frames a step, which rounds to 5727.
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(sound.audioEngine.RenderedFrameCount() - 1,
              due + static_cast<uint64_t>(std::floor(FramesPerStep(panel.tempoBpm, kOutputRate) + 0.5)));
}

// Kept outside the test because FakeClock, a plain function, has to read what the test sets.
uint64_t fakeNow = 0;
uint64_t FakeClock() { return fakeNow; }

// The eight milliseconds run from the last repaint, not from the last move: after the one at 1000
// the next is due at 1008, 1015 is only 7 later, and 1016 is due again. Only the picture of the
// knob is held back.
TEST_F(Knobs, TheDraggedKnobIsRepaintedAtMostEveryEightMilliseconds) {
    SetControlClock(sequencer.controlDrag, FakeClock);
    fakeNow = 1000;
    GrabTempoKnob();
    const PixelRect knob = RepaintOf(Row("rotary_002"));
    const struct {
        uint64_t now;
        int repaints;  // so far
    } moves[] = {{1000, 1}, {1003, 1}, {1007, 1}, {1008, 2}, {1015, 2}, {1016, 3}};
    int32_t up = 0;
    for (const auto& m : moves) {
        SCOPED_TRACE(m.now);
        fakeNow = m.now;
        DragBy(up += 2);
        EXPECT_EQ(TimesInvalidated(knob), m.repaints);
    }
    // Every move still changed the tempo and its read-out.
    EXPECT_EQ(TimesInvalidated(TempoReadout()), 6);
    // A drag can end on a move whose repaint was skipped, so the release repaints the knob
    // whatever the clock says.
    KnobRelease(sequencer, window_);
    EXPECT_EQ(TimesInvalidated(knob), 4);  // the release shows where it stopped
}

TEST_F(Knobs, AMoveThatChangesNothingRepaintsNothing) {
    panel.tempoKnob = {1.0, 1.0, 0, false};
    // Set along with the knob, since writing the knob's state directly does not touch the tempo.
    panel.tempoBpm = 240.0;
    GrabTempoKnob();
    ClearRecords();
    DragBy(0);
    DragBy(100);  // already at the top
    EXPECT_EQ(panel.tempoKnob.value, 1.0);
    EXPECT_EQ(InvalidationCount(), 0u);
}

TEST_F(Knobs, TheVolumeKnobSetsTheSquareOfItsPositionAsMasterGain) {
    Punch(0, 0);
    SetBit("sw_001", true);
    SetFader(0, 650);
    StartPlaying(sequencer, window_);  // step 0 from the next span's first frame
    const int32_t full = NextBlockPeak();
    // A quarter of a very small peak would vanish in the rounding, so the full level must be well
    // above it.
    ASSERT_GT(full, 1000);
    ASSERT_EQ(Triggers().size(), 1u);

    grab_ = Centre("rotary_001");
    ASSERT_TRUE(Press(grab_));
    // 1.0 - 210/420 is 0.5, and its square is a gain of 0.25. The next drag is again measured from
    // the grab: 420 down from 1.0 gives 0.
    DragBy(-210);  // from 1.0 down by half the range
    EXPECT_DOUBLE_EQ(panel.volumeKnob.value, 0.5);
    EXPECT_NEAR(NextBlockPeak(), full * 0.25, 1.0);
    DragBy(-420);
    EXPECT_EQ(NextBlockPeak(), 0);
}

// A notch is worth 0.025, or 5 BPM, and with Shift 0.005, or 1 BPM. Parts of a notch count in
// proportion, and three notches from 0.99 would give 1.065, which is held at 1.0.
TEST_F(Knobs, WheelNotchesTurnTheKnobUnderTheCursor) {
    const struct {
        const char* knob;
        double start;
        int32_t delta;
        uint32_t flags;
        double value;
    } cases[] = {
        {"rotary_002", 0.4, kWheelNotch, 0, 0.425},                 // 120 -> 125 BPM
        {"rotary_002", 0.4, kWheelNotch, kWheelShiftFlag, 0.405},   // 120 -> 121 BPM
        {"rotary_002", 0.4, -2 * kWheelNotch, 0, 0.35},
        {"rotary_002", 0.4, kWheelNotch / 2, 0, 0.4125},            // a fine wheel's half notch
        {"rotary_002", 0.99, 3 * kWheelNotch, 0, 1.0},
        {"rotary_001", 0.0, -kWheelNotch, 0, 0.0},
        {"rotary_001", 0.5, kWheelNotch, kWheelShiftFlag, 0.505},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knob);
        SCOPED_TRACE(c.delta);
        KnobState& knob = EqualsIgnoringCase(c.knob, "rotary_002") ? panel.tempoKnob : panel.volumeKnob;
        knob = {c.start, c.start, 0, false};
        EXPECT_TRUE(Wheel(c.knob, c.delta, c.flags));
        EXPECT_DOUBLE_EQ(knob.value, c.value);
        // With no drag on, the drag's start value moves along with the knob.
        EXPECT_DOUBLE_EQ(knob.dragStartValue, c.value);
    }
    // The tempo is worked out from the knob's position, not from the tempo before: 40 + 200 *
    // 0.425 is 125, whatever the loop left behind.
    panel.tempoKnob = {0.4, 0.4, 0, false};
    EXPECT_TRUE(Wheel("rotary_002", kWheelNotch, 0));
    EXPECT_DOUBLE_EQ(panel.tempoBpm, 125.0);
    panel.tempoKnob = {0.4, 0.4, 0, false};
    EXPECT_TRUE(Wheel("rotary_002", kWheelNotch, kWheelShiftFlag));
    EXPECT_DOUBLE_EQ(panel.tempoBpm, 121.0);
}

// The result tells whether a knob lies under the cursor, not whether it moved, so a turn against
// the end stop still counts as used.
TEST_F(Knobs, AWheelTurnThatMovesNothingIsTakenAndRepaintsNothing) {
    for (int32_t delta : {0, kWheelNotch}) {
        SCOPED_TRACE(delta);
        ClearRecords();
        EXPECT_TRUE(Wheel("rotary_001", delta, 0));  // the volume knob starts at 1.0
        EXPECT_EQ(panel.volumeKnob.value, 1.0);
        EXPECT_EQ(InvalidationCount(), 0u);
    }
}

TEST_F(Knobs, TheWheelFindsTheKnobFromScreenCoordinates) {
    headless::ResetHeadlessWindows();
    // Left, top, right and bottom: the usual size, away from the screen's corner, so client and
    // screen coordinates differ.
    window_ = headless::CreateHeadlessWindow(PixelRect{151, 20, 151 + kUsualClient.width, 20 + kUsualClient.height});
    const Point knob = Centre("rotary_002");
    EXPECT_FALSE(KnobWheel(sequencer, window_, kWheelNotch, 0, knob.x, knob.y));  // client coordinates: the wrong place
    EXPECT_EQ(panel.tempoKnob.value, 0.4);
    EXPECT_TRUE(KnobWheel(sequencer, window_, kWheelNotch, 0, knob.x + 151, knob.y + 20));
    EXPECT_DOUBLE_EQ(panel.tempoKnob.value, 0.425);
}

// The drag keeps its own start of 0.4, so the next move gives 0.4 + 42/420 = 0.5 and the notch's
// 0.025 is lost.
TEST_F(Knobs, AWheelTurnDuringADragLeavesTheDragItsStart) {
    GrabTempoKnob();
    EXPECT_TRUE(Wheel("rotary_002", kWheelNotch, 0));
    EXPECT_DOUBLE_EQ(panel.tempoKnob.value, 0.425);
    EXPECT_DOUBLE_EQ(panel.tempoKnob.dragStartValue, 0.4);
    DragBy(42);
    EXPECT_DOUBLE_EQ(panel.tempoKnob.value, 0.5);
}

// The limits apply to the tempo first and the knob follows as (bpm - 40) / 200, so 133.3 puts it
// at 0.4665. The tempo is compared exactly because it must not be worked back from the knob, which
// could change its last digits.
TEST_F(Knobs, ATypedTempoIsLimitedAndKeptAsTyped) {
    const struct {
        double typed;
        double bpm;
        double value;
    } cases[] = {
        {300.0, 240.0, 1.0},
        {10.0, 40.0, 0.0},
        {133.3, 133.3, (133.3 - 40.0) / 200.0},
        {40.0, 40.0, 0.0},
        {240.0, 240.0, 1.0},
        {std::numeric_limits<double>::infinity(), 240.0, 1.0},
        {-std::numeric_limits<double>::infinity(), 40.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A knob in mid-drag with an outdated start, so the checks below see that a typed tempo
        // ends the drag and resets each of these fields.
        panel.tempoKnob = {0.7, 0.2, 33, true};
        ClearRecords();
        SetTempoBpm(sequencer, window_, c.typed);
        EXPECT_EQ(panel.tempoBpm, c.bpm);
        EXPECT_DOUBLE_EQ(panel.tempoKnob.value, c.value);
        EXPECT_DOUBLE_EQ(panel.tempoKnob.dragStartValue, c.value);
        EXPECT_EQ(panel.tempoKnob.dragStartY, 0);
        EXPECT_FALSE(panel.tempoKnob.dragging);
        EXPECT_TRUE(Invalidated(TempoReadout()));
        EXPECT_TRUE(Invalidated(RepaintOf(Row("rotary_002"))));
    }
}

// NaN passes through a plain comparison with the limits, so it has to be turned away before
// anything is stored.
TEST_F(Knobs, ATypedTempoThatIsNotANumberChangesNothing) {
    SetTempoBpm(sequencer, window_, 133.3);
    ClearRecords();
    SetTempoBpm(sequencer, window_, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(panel.tempoBpm, 133.3);
    EXPECT_DOUBLE_EQ(panel.tempoKnob.value, (133.3 - 40.0) / 200.0);
    EXPECT_EQ(InvalidationCount(), 0u);
}

// The timeline always holds the panel's tempo (a run started later needs it from its first
// step); under the MIDI clock the tempo plays no step, the clock's bytes do.
TEST_F(Knobs, ATypedTempoReachesTheTimelineButPlaysStepsOnlyOnTheInternalClock) {
    SetTempoBpm(sequencer, window_, 90.0);
    EXPECT_DOUBLE_EQ(TimelineStep(), FramesPerStep(90.0, kOutputRate));
    StartPlaying(sequencer, window_);
    // Set before step 0 has played, so the gap to step 1 is already 3600 frames, not the 8000 of
    // 90 BPM. Step 0 falls on frame 0, which makes step 1's frame number equal to the gap.
    SetTempoBpm(sequencer, window_, 200.0);
    EXPECT_DOUBLE_EQ(TimelineStep(), FramesPerStep(200.0, kOutputRate));
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(sound.audioEngine.RenderedFrameCount() - 1, 3600u) << "step 1 at 200 BPM";

    transport.source = StepSource::midiClock;
    // Needed after the line above, which changes only the sequencer's own field; this call hands
    // the new source on.
    PassClockSource(sequencer, window_);
    SetTempoBpm(sequencer, window_, 50.0);
    EXPECT_DOUBLE_EQ(TimelineStep(), FramesPerStep(50.0, kOutputRate));
    // At 50 BPM a step lasts 14400 frames, so the internal clock would have played several in this
    // time.
    EXPECT_FALSE(PlayNextStep(sequencer, window_, 96'000)) << "two seconds without a clock byte, no step";
    EXPECT_EQ(transport.currentStep, 1u);
}

}  // namespace
}  // namespace quillmark::controls_test
