// The top bar's INFO, tempo and EFFECTS buttons reach their windows, each at most once, and
// the EFFECTS label follows the reverb switched from its window.

#include <algorithm>

#include "platform/headless/HeadlessToolWindow.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "tests/drawing/PixelHelpers.h"
#include "tests/ui/OverlayFixture.h"
#include "panel/TopBarLayout.h"
#include "ui/AboutWindow.h"
#include "ui/EffectsToolWindow.h"
#include "ui/OverlayClick.h"
#include "ui/TempoDialog.h"
#include "ui/TopBar.h"

namespace quillmark::testing {
namespace {

using platform::PixelRect;

class TopBarRoutesTest : public OverlayTest {
protected:
    // Read afresh on each call, so the right-hand boxes, which are measured from the right edge,
    // fit the window's present width.
    TopBarRects Bar() const { return TopBarLayout(platform::ClientSize(window).width); }
};

// The second press shows the existing window again: two shows are counted for each, yet two
// windows live in all, not four.
TEST_F(TopBarRoutesTest, InfoAndEffectsOpenOneWindowEachHoweverOftenPressed) {
    PressIn(Bar().info);
    PressIn(Bar().info);
    PressIn(Bar().effects);
    PressIn(Bar().effects);
    ASSERT_NE(AboutWindow(ui), nullptr);
    ASSERT_NE(EffectsToolWindow(ui), nullptr);
    EXPECT_EQ(headless::LiveToolWindows().size(), 2u);
    EXPECT_EQ(headless::ToolWindowShowCount(AboutWindow(ui)), 2);
    EXPECT_EQ(headless::ToolWindowShowCount(EffectsToolWindow(ui)), 2);
    EXPECT_EQ(headless::ToolWindowOwner(EffectsToolWindow(ui)), window);
}

// The rows build on each other: the first moves 120 to 133, and the other two must leave that 133
// alone. The knob check implies a range of 40 to 240, so 133 gives 93 / 200 = 0.465 and 241 lies
// just past the top.
TEST_F(TopBarRoutesTest, TheTempoBoxSetsWhatTheDialogConfirmsAndNothingElse) {
    const struct {
        const char* what;
        std::u16string typed;
        uint32_t key;
        double expected;
    } cases[] = {
        {"confirmed", u"133", platform::kKeyEnter, 133.0},
        {"cancelled", u"90", platform::kKeyEscape, 133.0},
        {"refused, then closed", u"241", platform::kKeyEnter, 133.0},
    };
    sequencer.panel.tempoBpm = 120.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the click, because the dialog runs inside HandleOverlayClick. The script
        // holds c by reference, which is good for this pass of the loop only.
        headless::SetModalScript([&](platform::WindowHandle dialog) {
            headless::TypeText(dialog, kBpmEditId, c.typed);
            headless::PressToolKey(dialog, c.key);
        });
        EXPECT_TRUE(HandleOverlayClick(ui, window, 450, 20));
        EXPECT_EQ(sequencer.panel.tempoBpm, c.expected);
    }
    EXPECT_EQ(headless::ModalRunCount(), 3);
    EXPECT_NEAR(sequencer.panel.tempoKnob.value, (133.0 - 40.0) / 200.0, 1e-9);
}

TEST_F(TopBarRoutesTest, UnderTheExternalClockNoDialogOpens) {
    transport.source = StepSource::midiClock;
    EXPECT_TRUE(HandleOverlayClick(ui, window, 450, 20));
    EXPECT_EQ(headless::ModalRunCount(), 0);
    EXPECT_EQ(headless::ShownMessageBoxes().size(), 1u);
}

TEST_F(TopBarRoutesTest, TheEffectsLabelTurnsGreenWhenTheWindowSwitchesTheReverbOn) {
    PressIn(Bar().effects);
    // Drops what the opening press recorded, so the repaint found below comes from the reverb
    // switch.
    headless::ClearWindowRecords(window);
    ASSERT_TRUE(headless::ClickControl(EffectsToolWindow(ui), kEffectsEnableId));
    const auto rects = headless::InvalidatedRects(window);
    EXPECT_NE(std::find(rects.begin(), rects.end(), GrowRect(Bar().effects, 2)), rects.end());

    platform::CanvasPtr canvas = platform::CreateCanvas(1618, 60);
    platform::ClearCanvas(canvas.get(), 0xFF000000u);
    DrawTopBar(ui, canvas.get(), window);
    const PixelRect box = Bar().effects;
    int green = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            // Adds 1 for each pixel that passes. Grey has nearly equal channels and gives a
            // difference near 0, while a green of 224 over a red of 128 gives 96 and counts.
            const uint32_t p = platform::ReadPixel(platform::CanvasImage(canvas.get()), x, y);
            green += Green(p) - Red(p) > 60;  // the pale green, not the grey
        }
    }
    EXPECT_GT(green, 20);
}

}  // namespace
}  // namespace quillmark::testing
