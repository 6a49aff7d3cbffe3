// Input the controls must shrug off: presses on no control, releases and moves without a
// press, wheel turns over nothing, and presses that arrive while a drag or hold is still on.

#include <climits>

#include "tests/controls/ControlsFixture.h"
#include "ui/Renderer.h"

namespace quillmark::controls_test {
namespace {

// Everything the controls may change.
struct PanelSnapshot {
    Pattern pattern;
    uint64_t step;
    uint64_t length;
    bool isRunning;
    bool inPatternView;
    std::bitset<kLayoutRowCount> bits;
    std::array<int32_t, kLayoutRowCount> offsets;
    double tempo;
    double volume;
    double bpm;
    // One flag for three holds: clear-all, a line clear or a step key. The last two store a row
    // with -1 for none, so row 0 already counts as held.
    bool held;

    // The braces fill the members in the order they are declared, so a new member needs its value
    // at the same place here.
    static PanelSnapshot Take(const SequencerPart& sequencer) {
        const Transport& t = sequencer.transport;
        const PanelState& p = sequencer.panel;
        const HeldButtons& h = sequencer.held;
        return {t.livePattern, t.currentStep,   t.sequenceLength,  t.running,          t.patternView,
                p.toggleBits,  p.sliderOffsets, p.tempoKnob.value, p.volumeKnob.value, p.tempoBpm,
                h.clearAllHeld || h.heldLineClear >= 0 || h.heldStepKey >= 0};
    }
    // Compares the doubles exactly too, so even a rounding-size move of a knob counts as a change.
    friend bool operator==(const PanelSnapshot&, const PanelSnapshot&) = default;
};

class BadInput : public ControlsTest {
protected:
    // Gives pattern, switch, fader, length and step values of their own, so a call that wrongly
    // clears one of them shows in the comparison. The base set-up runs first because it makes the
    // window and the samples.
    void SetUp() override {
        ControlsTest::SetUp();
        Punch(2, 4);
        SetBit("sw_003", true);
        SetFader(2, 200);
        transport.sequenceLength = 12;
        transport.currentStep = 3;
    }
};

TEST_F(BadInput, PressesOnNoControlAreTakenByNone) {
    const LayoutElement& lamp = LayoutTable[static_cast<std::size_t>(FindBeatLampRow())];
    // The layout table is in design pixels and the handlers take client pixels, so the lamp's
    // centre is scaled before it can serve as a press.
    const double s = ViewScale(window_);
    const Point lampCentre{static_cast<int32_t>((lamp.x + lamp.w / 2) * s), static_cast<int32_t>((lamp.y + lamp.h / 2) * s)};
    const Point cases[] = {
        {5, 1035},        // the cabinet
        {1450, 200},      // the card slot
        lampCentre,       // the beat lamp is no button
        {-40, -40},       // outside the client
        {30000, 30000},
        {-32768, 32767},  // the ends of what a window system reports
    };
    const PanelSnapshot before = PanelSnapshot::Take(sequencer);
    for (const Point& p : cases) {
        SCOPED_TRACE(p.x);
        SCOPED_TRACE(p.y);
        // Each handler is asked by itself instead of through Press, so a failure names the one
        // that took the point.
        EXPECT_FALSE(KnobGrab(sequencer, window_, p.x, p.y));
        EXPECT_FALSE(FaderGrab(sequencer, window_, p.x, p.y));
        EXPECT_FALSE(HandleSwitchClick(sequencer, window_, p.x, p.y));
        EXPECT_FALSE(HandleToggleClick(sequencer, window_, p.x, p.y));
    }
    EXPECT_TRUE(PanelSnapshot::Take(sequencer) == before);
    EXPECT_EQ(InvalidationCount(), 0u);
    EXPECT_EQ(headless::MouseCaptureOwner(), nullptr);
    EXPECT_EQ(sequencer.controlDrag.knobDragRow, -1);
    EXPECT_EQ(sequencer.controlDrag.faderDragRow, -1);
}

TEST_F(BadInput, ReleasesMovesAndWheelTurnsWithoutAControlDoNothing) {
    const PanelSnapshot before = PanelSnapshot::Take(sequencer);
    EXPECT_FALSE(ReleaseHeldButtons(sequencer.held, window_));
    KnobRelease(sequencer, window_);
    FaderRelease(sequencer.controlDrag);
    KnobDrag(sequencer, window_, -5000);
    FaderDrag(sequencer, window_, 5000);
    EXPECT_FALSE(KnobWheel(sequencer, window_, 120, 0, 5, 1035));
    // INT_MIN has no positive counterpart in 32 bits, so code that negated the delta would
    // overflow. With no knob under the cursor it must not matter.
    EXPECT_FALSE(KnobWheel(sequencer, window_, INT_MIN, 0, -100, -100));
    EXPECT_TRUE(PanelSnapshot::Take(sequencer) == before);
    EXPECT_EQ(InvalidationCount(), 0u);
}

TEST_F(BadInput, AGrabWhileAnotherDragIsOnEndsThatDrag) {
    const Point knob = Centre("rotary_002");
    ASSERT_TRUE(Press(knob));
    // Its release was lost: the next press grabs a fader.
    const Point fader = Centre("slider_003");
    ASSERT_TRUE(Press(fader));
    EXPECT_FALSE(panel.tempoKnob.dragging);
    EXPECT_EQ(sequencer.controlDrag.knobDragRow, -1);
    // Were the knob still dragged, 200 pixels up would add 200/420 to its 0.4.
    KnobDrag(sequencer, window_, knob.y - 200);
    EXPECT_EQ(panel.tempoKnob.value, 0.4);

    // And the other way round.
    ASSERT_TRUE(Press(knob));
    EXPECT_EQ(sequencer.controlDrag.faderDragRow, -1);
    // A live drag would carry the handle from 200 to its end at 650, as 100 client pixels are
    // about 495 design pixels here.
    FaderDrag(sequencer, window_, fader.x + 100);
    EXPECT_EQ(panel.sliderOffsets[Row("slider_003")], 200);
}

TEST_F(BadInput, APressWhileAButtonIsStillHeldLetsGoOfIt) {
    const int first = Row("bottone_001");
    ASSERT_TRUE(Press("bottone_001"));
    ASSERT_TRUE(IsElementLit(sequencer, first));
    // Drops the repaints of the first press, so the key's repaint checked below can only come from
    // the second.
    ClearRecords();
    ASSERT_TRUE(Press("sw_029"));  // line 0 clear, with the key still held
    EXPECT_EQ(sequencer.held.heldStepKey, -1);
    EXPECT_FALSE(IsElementLit(sequencer, first));
    EXPECT_TRUE(Invalidated(RepaintOf(first)));
    EXPECT_EQ(sequencer.held.heldLineClear, Row("sw_029"));
    // The chain goes on: clear-all in turn ends the line clear, and the one release at the end
    // finds only clear-all to let go.
    ASSERT_TRUE(Press("sw_018"));
    EXPECT_EQ(sequencer.held.heldLineClear, -1);
    EXPECT_TRUE(sequencer.held.clearAllHeld);
    Release();
    EXPECT_FALSE(sequencer.held.clearAllHeld);
}

}  // namespace
}  // namespace quillmark::controls_test
