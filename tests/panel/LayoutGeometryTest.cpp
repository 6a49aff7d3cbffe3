// Design pixels to client pixels and back: window size, element rectangles, repaints, hits.

#include <gtest/gtest.h>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutScale.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"

namespace quillmark {
namespace {

using platform::PixelRect;
using platform::PixelSize;
namespace headless = platform::headless;

class LayoutGeometry : public ::testing::Test {
protected:
    void SetUp() override { headless::ResetHeadlessWindows(); }
    void TearDown() override { headless::ResetHeadlessWindows(); }
};

struct WindowSizeCase {
    double scale;
    PixelSize screen;
    PixelSize window;
};

TEST_F(LayoutGeometry, WindowSizeFitsTheScreenAtTheScale) {
    const WindowSizeCase cases[] = {
        {1.0, {1920, 1080}, {1618, 1040}},
        {0.5, {1920, 1080}, {809, 520}},
        {0.95, {1920, 1080}, {1538, 988}},
        {1.0, {1280, 720}, {1058, 680}},
        {1.0, {10000, 8000}, {8019, 5153}},  // never larger than the design
        {0.25, {100, 100}, {120, 90}},       // the floors of the available area and the size
    };
    for (const WindowSizeCase& c : cases) {
        SCOPED_TRACE(c.scale);
        SCOPED_TRACE(c.screen.width);
        EXPECT_EQ(WindowSizeFor(c.scale, c.screen), (PixelRect{0, 0, c.window.width, c.window.height}));
    }
    headless::SetScreenSize({1920, 1080});
    EXPECT_EQ(WindowSizeForScale(0.5), (PixelRect{0, 0, 809, 520}));
}

TEST_F(LayoutGeometry, ViewScaleFollowsTheTighterSide) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
    EXPECT_NEAR(ViewScale(window), 0.2018, 0.00005);
    EXPECT_DOUBLE_EQ(ViewScale(window), 1618.0 / 8019.0);
    headless::SetClientSize(window, {8019, 10000});
    EXPECT_DOUBLE_EQ(ViewScale(window), 1.0);
    headless::SetClientSize(window, {0, 0});
    EXPECT_DOUBLE_EQ(ViewScale(window), 1.0);
    EXPECT_DOUBLE_EQ(ViewScale(nullptr), 1.0);
}

TEST_F(LayoutGeometry, ElementRectanglesTruncateAndGrowTheirFarEdges) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
    // The cabinet starts above the canvas: its top truncates toward zero.
    EXPECT_EQ(ElementClientRect(window, 0, 0), (PixelRect{4, -6, 1619, 1040}));
    // A fader handle at the top of its travel.
    EXPECT_EQ(ElementClientRect(window, FindElementRow("slider_001"), 650), (PixelRect{277, 231, 291, 264}));
    EXPECT_EQ(ElementClientRect(window, -1, 0), PixelRect{});
    EXPECT_EQ(ElementClientRect(window, kLayoutRowCount, 0), PixelRect{});

    const auto unscaled = headless::CreateHeadlessWindow(PixelSize{8019, 5153});
    EXPECT_EQ(ElementClientRect(unscaled, FindElementRow("pw_001"), 0), (PixelRect{1480, 4439, 1639, 4806}));
}

TEST_F(LayoutGeometry, InvalidateElementMarksTheRectangleGrownByTwo) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
    const int slider = FindElementRow("slider_001");
    InvalidateElement(window, slider, 650, false);
    EXPECT_EQ(headless::InvalidatedRects(window), (std::vector<PixelRect>{{275, 229, 293, 266}}));
    EXPECT_EQ(headless::PaintNowCount(window), 0);

    InvalidateElement(window, slider, 650, true);
    EXPECT_EQ(headless::InvalidatedRects(window).size(), 2u);
    EXPECT_EQ(headless::PaintNowCount(window), 1);

    InvalidateElement(window, -1, 0, true);
    EXPECT_EQ(headless::InvalidatedRects(window).size(), 2u);
    EXPECT_EQ(headless::PaintNowCount(window), 1);
}

bool AnyRow(int row) { return row >= 0 && row < kLayoutRowCount; }
bool IsPowerSwitch(int row) { return row == FindElementRow("pw_001"); }

TEST_F(LayoutGeometry, HitTestFindsTheTopmostRowTheRoleAccepts) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{8019, 5153});
    const int sw014 = FindElementRow("sw_014");
    const int sw015 = FindElementRow("sw_015");
    // sw_014 lies under sw_015; on their overlap the later row wins.
    EXPECT_EQ(HitTestElement(window, 5300, 4600, IsLengthSwitch), sw015);
    EXPECT_EQ(HitTestElement(window, 5300, 4600, AnyRow), sw015);
    // Below and right of sw_015 only sw_014 remains.
    EXPECT_EQ(HitTestElement(window, 5401, 4700, AnyRow), sw014);
    EXPECT_EQ(HitTestElement(window, 5401, 4700, IsLengthSwitch), -1);
    // Scenery is hit when the role allows it: the cabinet spans the canvas.
    EXPECT_EQ(HitTestElement(window, 10, 10, AnyRow), -1);
    EXPECT_EQ(HitTestElement(window, 30, 10, AnyRow), 0);
    EXPECT_EQ(HitTestElement(window, 30, 10, nullptr), -1);
}

TEST_F(LayoutGeometry, RightAndBottomDesignEdgesAreOutside) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{8019, 5153});
    const int power = FindElementRow("pw_001");  // 1480, 4439, 158 x 366
    EXPECT_EQ(HitTestElement(window, 1480, 4439, IsPowerSwitch), power);
    EXPECT_EQ(HitTestElement(window, 1637, 4804, IsPowerSwitch), power);
    EXPECT_EQ(HitTestElement(window, 1638, 4500, IsPowerSwitch), -1);
    EXPECT_EQ(HitTestElement(window, 1500, 4805, IsPowerSwitch), -1);
    EXPECT_EQ(HitTestElement(window, 1479, 4500, IsPowerSwitch), -1);
    // Neighbouring step keys share an edge: it belongs to the right one.
    EXPECT_EQ(HitTestElement(window, 2553 + 178, 1200, IsStepKey), FindElementRow("bottone_002"));
}

TEST_F(LayoutGeometry, HitTestMapsClientPixelsThroughTheScale) {
    const auto window = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
    const int run = FindElementRow("sw_007");
    const PixelRect r = ElementClientRect(window, run, 0);
    EXPECT_EQ(HitTestElement(window, (r.left + r.right) / 2, (r.top + r.bottom) / 2, IsRunSwitch), run);
    // Client pixel 1 maps to design pixel trunc(1 / 0.2018) = 4: the cabinet's edge is 24.
    EXPECT_EQ(HitTestElement(window, 1, 1, AnyRow), -1);
    EXPECT_EQ(HitTestElement(window, 5, 1, AnyRow), 0);
}

}  // namespace
}  // namespace quillmark
