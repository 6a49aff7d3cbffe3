// The line faders: grabbed by the handle only, following the mouse along their travel.

#include "tests/controls/ControlsFixture.h"

namespace quillmark::controls_test {
namespace {

class Faders : public ControlsTest {
protected:
    // One client pixel per design pixel, so a drag's figures are design pixels.
    void SetUp() override {
        // The base set-up comes first: it loads the samples and makes the usual window, which the
        // next call then replaces. In the other order the tests would run at the usual scale.
        ControlsTest::SetUp();
        UseDesignSizedWindow();
    }
};

// Offsets run from 0 to 650 and the line volume is offset / 650. A move counts from the point of
// the grab, so a handle at 100 moved by -40 stands at 60, wherever on the handle it was taken.
TEST_F(Faders, TheHandleFollowsTheMouseAndStopsAtTheEndsOfItsTravel) {
    const int fader = Row("slider_003");
    const struct {
        int32_t start;
        int32_t moveBy;
        int32_t offset;
        float volume;
    } cases[] = {
        {0, 325, 325, 0.5f},
        {0, 700, 650, 1.0f},
        {100, -40, 60, 60.0f / 650.0f},
        {300, -1000, 0, 0.0f},
        {650, 50, 650, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.moveBy);
        // Set before Centre is called, since Centre adds the offset to find the handle.
        panel.sliderOffsets[fader] = c.start;
        const Point grab = Centre(fader);
        ASSERT_TRUE(Press(grab));
        EXPECT_EQ(headless::MouseCaptureOwner(), window_);
        FaderDrag(sequencer, window_, grab.x + c.moveBy);
        EXPECT_EQ(panel.sliderOffsets[fader], c.offset);
        EXPECT_EQ(LineVolume(panel, 2), c.volume);
        // Ends the drag, so the next case can set its own start and grab afresh.
        Release();
    }
}

// Both handles must lie in a single rectangle that is painted within the call, not left for a
// later paint. A second move to the same place finds the offset unchanged and stops before any
// repaint.
TEST_F(Faders, AMoveRepaintsTheOldAndTheNewHandleAtOnce) {
    const int fader = Row("slider_001");
    const Point grab = Centre(fader);
    ASSERT_TRUE(Press(grab));
    ClearRecords();
    FaderDrag(sequencer, window_, grab.x + 100);
    const PixelRect before = ElementClientRect(window_, fader, 0);
    const PixelRect after = ElementClientRect(window_, fader, 100);
    const PixelRect both{before.left - 2, before.top - 2, after.right + 2, after.bottom + 2};
    EXPECT_EQ(headless::InvalidatedRects(window_), std::vector<PixelRect>{both});
    EXPECT_EQ(headless::PaintNowCount(window_), 1);

    ClearRecords();
    FaderDrag(sequencer, window_, grab.x + 100);  // no change, no repaint
    EXPECT_EQ(InvalidationCount(), 0u);
}

TEST_F(Faders, APressOnTheTablePositionOfAMovedHandleMisses) {
    const int fader = Row("slider_004");
    // Taken while the offset is still 0, so this is the handle's place in the layout table. Once
    // the handle stands at 300, only a point 300 further right hits it.
    const Point table = Centre(fader);
    panel.sliderOffsets[fader] = 300;
    EXPECT_FALSE(FaderGrab(sequencer, window_, table.x, table.y));
    EXPECT_EQ(sequencer.controlDrag.faderDragRow, -1);
    EXPECT_EQ(headless::MouseCaptureOwner(), nullptr);
    EXPECT_TRUE(FaderGrab(sequencer, window_, table.x + 300, table.y));
    EXPECT_EQ(sequencer.controlDrag.faderDragRow, fader);
}

// The left and top edges belong to the handle, the right and bottom ones do not. At offset 10 it
// covers x from e.x + 10 up to e.x + 10 + e.w - 1.
TEST_F(Faders, TheHandlesEdgesAreExact) {
    const int fader = Row("slider_002");
    const LayoutElement& e = LayoutTable[fader];
    panel.sliderOffsets[fader] = 10;
    const struct {
        int32_t x;
        int32_t y;
        bool taken;
    } cases[] = {
        {e.x + 10, e.y, true},
        {e.x + 10 + e.w - 1, e.y + e.h - 1, true},
        {e.x + 9, e.y, false},
        {e.x + 10 + e.w, e.y, false},
        {e.x + 10, e.y + e.h, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.y);
        EXPECT_EQ(FaderGrab(sequencer, window_, c.x, c.y), c.taken);
        // Lets go after a hit so that no drag reaches the next case; after a miss it does nothing.
        FaderRelease(sequencer.controlDrag);
    }
}

TEST_F(Faders, AfterTheReleaseMovesDoNothing) {
    const int fader = Row("slider_006");
    const Point grab = Centre(fader);
    ASSERT_TRUE(Press(grab));
    FaderDrag(sequencer, window_, grab.x + 50);
    Release();
    // Cleared after the release, so only repaints made by the stray move would be counted.
    ClearRecords();
    FaderDrag(sequencer, window_, grab.x + 400);
    EXPECT_EQ(panel.sliderOffsets[fader], 50);
    EXPECT_EQ(InvalidationCount(), 0u);
}

TEST_F(Faders, TheUsualScaleMovesTheHandleByDesignPixels) {
    headless::ResetHeadlessWindows();
    window_ = headless::CreateHeadlessWindow(kUsualClient);
    const int fader = Row("slider_005");
    const Point grab = Centre(fader);
    ASSERT_TRUE(Press(grab));
    FaderDrag(sequencer, window_, grab.x + 50);
    const double s = ViewScale(window_);
    // Both mouse positions are cut to whole design pixels before they are subtracted, so the
    // result can differ from 50 / s, about 247.8, by less than one pixel. Scaling the difference
    // instead could give another number.
    const int32_t expected = static_cast<int32_t>((grab.x + 50) / s) - static_cast<int32_t>(grab.x / s);
    EXPECT_EQ(panel.sliderOffsets[fader], expected);
    EXPECT_NEAR(expected, 50 / s, 1.0);
}

}  // namespace
}  // namespace quillmark::controls_test
