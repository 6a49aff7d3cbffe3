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
    bool held;

    static PanelSnapshot Take() {
        return {livePattern,     currentStep,      sequenceLength, quillmark::running, quillmark::patternView,
                toggleBits,      sliderOffsets,    tempoKnob.value, volumeKnob.value,  tempoBpm,
                clearAllHeld || heldLineClear >= 0 || heldStepKey >= 0};
    }
    friend bool operator==(const PanelSnapshot&, const PanelSnapshot&) = default;
};

class BadInput : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Punch(2, 4);
        SetBit("sw_003", true);
        SetFader(2, 200);
        sequenceLength = 12;
        currentStep = 3;
    }
};

TEST_F(BadInput, PressesOnNoControlAreTakenByNone) {
    const LayoutElement& lamp = LayoutTable[static_cast<std::size_t>(FindBeatLampRow())];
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
    const PanelSnapshot before = PanelSnapshot::Take();
    for (const Point& p : cases) {
        SCOPED_TRACE(p.x);
        SCOPED_TRACE(p.y);
        EXPECT_FALSE(KnobGrab(window_, p.x, p.y));
        EXPECT_FALSE(FaderGrab(window_, p.x, p.y));
        EXPECT_FALSE(HandleSwitchClick(window_, p.x, p.y));
        EXPECT_FALSE(HandleToggleClick(window_, p.x, p.y));
    }
    EXPECT_TRUE(PanelSnapshot::Take() == before);
    EXPECT_EQ(InvalidationCount(), 0u);
    EXPECT_EQ(headless::MouseCaptureOwner(), nullptr);
    EXPECT_EQ(controlDrag.knobDragRow, -1);
    EXPECT_EQ(controlDrag.faderDragRow, -1);
}

TEST_F(BadInput, ReleasesMovesAndWheelTurnsWithoutAControlDoNothing) {
    const PanelSnapshot before = PanelSnapshot::Take();
    EXPECT_FALSE(ReleaseHeldButtons(window_));
    KnobRelease(window_);
    FaderRelease();
    KnobDrag(window_, -5000);
    FaderDrag(window_, 5000);
    EXPECT_FALSE(KnobWheel(window_, 120, 0, 5, 1035));
    EXPECT_FALSE(KnobWheel(window_, INT_MIN, 0, -100, -100));
    EXPECT_TRUE(PanelSnapshot::Take() == before);
    EXPECT_EQ(InvalidationCount(), 0u);
}

TEST_F(BadInput, AGrabWhileAnotherDragIsOnEndsThatDrag) {
    const Point knob = Centre("rotary_002");
    ASSERT_TRUE(Press(knob));
    // Its release was lost: the next press grabs a fader.
    const Point fader = Centre("slider_003");
    ASSERT_TRUE(Press(fader));
    EXPECT_FALSE(tempoKnob.dragging);
    EXPECT_EQ(controlDrag.knobDragRow, -1);
    KnobDrag(window_, knob.y - 200);
    EXPECT_EQ(tempoKnob.value, 0.4);

    // And the other way round.
    ASSERT_TRUE(Press(knob));
    EXPECT_EQ(controlDrag.faderDragRow, -1);
    FaderDrag(window_, fader.x + 100);
    EXPECT_EQ(sliderOffsets[Row("slider_003")], 200);
}

TEST_F(BadInput, APressWhileAButtonIsStillHeldLetsGoOfIt) {
    const int first = Row("bottone_001");
    ASSERT_TRUE(Press("bottone_001"));
    ASSERT_TRUE(IsElementLit(first));
    ClearRecords();
    ASSERT_TRUE(Press("sw_029"));  // line 0 clear, with the key still held
    EXPECT_EQ(heldStepKey, -1);
    EXPECT_FALSE(IsElementLit(first));
    EXPECT_TRUE(Invalidated(RepaintOf(first)));
    EXPECT_EQ(heldLineClear, Row("sw_029"));
    ASSERT_TRUE(Press("sw_018"));
    EXPECT_EQ(heldLineClear, -1);
    EXPECT_TRUE(clearAllHeld);
    Release();
    EXPECT_FALSE(clearAllHeld);
}

}  // namespace
}  // namespace quillmark::controls_test
