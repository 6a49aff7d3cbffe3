// The mouse on the main window: a press that no control takes moves the window until the
// release; a press on a control does not; Ctrl with the wheel zooms.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "tests/app/MainWindowFixture.h"

namespace quillmark::testing {
namespace {

using platform::PixelRect;

// Moves the pointer to a screen position, as the system reports it: against where the
// window is now.
void PointerTo(platform::WindowHandle window, int32_t screenX, int32_t screenY) {
    // The frame is read anew for each move because a drag shifts the window under the pointer.
    // After a move by 40 the left edge is at 191, so the next position, 151 left of the start,
    // arrives as grab.x - 191 and must bring the edge to 0.
    const PixelRect frame = platform::WindowScreenRect(window);
    headless::DeliverEvent(window, platform::MouseMoveEvent{screenX - frame.left, screenY - frame.top});
}

TEST_F(MainWindowTest, APressOnTheCabinetDragsTheWindowWithThePointerUntilTheRelease) {
    const ClientPoint grab = CabinetPoint();
    // CabinetPoint answers -1, -1 when it finds no free spot.
    ASSERT_GE(grab.x, 0) << "no bare cabinet in the layout";
    const PixelRect start = Frame();
    const int32_t screenX = start.left + grab.x;
    const int32_t screenY = start.top + grab.y;

    headless::DeliverEvent(window, platform::LeftPressEvent{grab.x, grab.y});
    EXPECT_TRUE(machine.windowDrag.windowDragActive);
    EXPECT_EQ(headless::MouseCaptureOwner(), window);

    // The grabbed point stays under the pointer, wherever it goes, off the screen included.
    const int32_t path[][2] = {{40, 25}, {-151, -60}, {300, 500}, {-400, 90}};
    // Each offset counts from the start and not from the previous position, so an error that adds
    // up from move to move would show. The last one puts the left edge at 151 - 400 = -249, beyond
    // the screen.
    for (const auto& step : path) {
        PointerTo(window, screenX + step[0], screenY + step[1]);
        const PixelRect frame = Frame();
        EXPECT_EQ(frame.left, start.left + step[0]);
        EXPECT_EQ(frame.top, start.top + step[1]);
        EXPECT_EQ(frame.right - frame.left, 1618);
        EXPECT_EQ(frame.bottom - frame.top, 1040);
    }

    headless::DeliverEvent(window, platform::LeftReleaseEvent{grab.x, grab.y});
    EXPECT_FALSE(machine.windowDrag.windowDragActive);
    EXPECT_EQ(headless::MouseCaptureOwner(), nullptr);

    // With the button up, the same kind of move must leave the frame where the drag put it.
    const PixelRect released = Frame();
    PointerTo(window, screenX + 10, screenY + 10);
    EXPECT_EQ(Frame(), released);
}

// A control by its layout name, and a test of the sequencer's state that holds only once the press
// has worked it.
struct ControlPress {
    const char* name;
    std::function<bool(const SequencerPart&)> tookThePress;
};

TEST_F(MainWindowTest, APressOnAControlWorksTheControlAndNeverMovesTheWindow) {
    const ControlPress presses[] = {
        {"rotary_002", [](const SequencerPart& s) { return s.panel.tempoBpm > kStartTempoBpm; }},  // dragged upward
        {"slider_001",
         [](const SequencerPart& s) {
             return s.panel.sliderOffsets[static_cast<std::size_t>(FindElementRow("slider_001"))] > 0;
         }},
        {"sw_001", [](const SequencerPart& s) { return IsSwitchOn(s.panel, "sw_001"); }},
        {"bottone_001", [](const SequencerPart& s) { return s.transport.livePattern[0][0]; }},
        {"sw_009", [](const SequencerPart& s) { return s.transport.sequenceLength == 5u; }},
    };
    for (const ControlPress& press : presses) {
        SCOPED_TRACE(press.name);
        // Each press starts from the panel and the transport of a fresh machine.
        machine.sequencer.panel = PanelState{};
        machine.sequencer.transport = Transport{};
        const ClientPoint at = CentreOf(press.name);

        headless::DeliverEvent(window, platform::LeftPressEvent{at.x, at.y});
        // Checked before the release, which would end a window drag and hide that one had begun.
        EXPECT_FALSE(machine.windowDrag.windowDragActive);
        // The way up turns the tempo knob above its starting value. The same move would also shift
        // the window if the press had wrongly begun a window drag.
        headless::DeliverEvent(window, platform::MouseMoveEvent{at.x + 60, at.y - 100});
        headless::DeliverEvent(window, platform::LeftReleaseEvent{at.x + 60, at.y - 100});

        EXPECT_TRUE(press.tookThePress(machine.sequencer));
        // The records are not cleared inside the loop, so this covers the presses before this one
        // as well.
        EXPECT_TRUE(headless::WindowMoves(window).empty());
        // A negative row or key means that nothing is held; the release has to let go of whatever
        // the press took, the mouse capture included.
        EXPECT_LT(machine.sequencer.controlDrag.knobDragRow, 0);
        EXPECT_LT(machine.sequencer.controlDrag.faderDragRow, 0);
        EXPECT_EQ(machine.sequencer.held.heldStepKey, -1);
        EXPECT_EQ(headless::MouseCaptureOwner(), nullptr);
    }
}

TEST_F(MainWindowTest, CtrlWheelZoomsInAwayFromTheUserAndOutTowardIt) {
    const ClientPoint cabinet = CabinetPoint();
    machine.ui.layoutScale = 0.5;
    const struct {
        int32_t delta;
        double scale;
    } turns[] = {{platform::kWheelNotch, 0.55}, {-platform::kWheelNotch, 0.5}, {-3 * platform::kWheelNotch, 0.45}};
    // The turns build on each other: 0.5 goes to 0.55, back to 0.5, then to 0.45. The last one is
    // three notches in a single event and still zooms by one step of 0.05, not three.
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.delta);
        // Wheel events carry screen coordinates, unlike presses, so the window's corner is added.
        // It is read again each time, because every zoom moves the window.
        EXPECT_TRUE(headless::DeliverEvent(
            window, platform::WheelEvent{turn.delta, {false, true}, Frame().left + cabinet.x, Frame().top + cabinet.y}));
        EXPECT_NEAR(machine.ui.layoutScale, turn.scale, 1e-9);
    }
    // The file holds the scale of the last turn only.
    EXPECT_EQ(TempFolder::Read(folder / kLayoutScaleFileName), "0.450");
}

// The cabinet point lies on no knob, so without Ctrl the wheel has nothing to act on and the event
// is reported as not taken.
TEST_F(MainWindowTest, AWheelWithoutCtrlOutsideTheKnobsIsNotTaken) {
    const ClientPoint cabinet = CabinetPoint();

    EXPECT_FALSE(headless::DeliverEvent(
        window, platform::WheelEvent{platform::kWheelNotch, {}, Frame().left + cabinet.x, Frame().top + cabinet.y}));

    EXPECT_EQ(machine.ui.layoutScale, 1.0);
    EXPECT_TRUE(headless::WindowMoves(window).empty());
}

}  // namespace
}  // namespace quillmark::testing
