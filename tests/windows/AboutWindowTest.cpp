// The About window over the headless platform: one window at most, EXIT and the close box,
// and its paint.

#include <string>

#include "tests/windows/WindowsFixture.h"

namespace quillmark::testing {
namespace {

// Opens the About window through the fixture's ui and owner, finds its handle again with
// AboutWindow, and acts on it as a user would through the headless calls. Painting is checked
// apart from the window: Painted runs PaintAbout on a bare canvas, and single pixels or whole
// areas are then compared with the paper colour. The last test ties the two halves together by
// comparing a live window's picture with such a canvas.
class AboutWindowTest : public WindowsTest {};

TEST_F(AboutWindowTest, ASecondRequestRaisesTheOneWindow) {
    ShowAboutWindow(ui, owner);
    const platform::WindowHandle w = AboutWindow(ui);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(headless::ToolWindowTitle(w), u"Information");
    EXPECT_EQ(headless::ToolWindowOwner(w), owner);
    const platform::PixelRect frame = platform::WindowScreenRect(w);
    // The 620 by 550 frame is centred over the 1618 by 1040 owner, so it starts 499 pixels in and
    // 245 down.
    EXPECT_EQ(frame.left, kOwnerRect.left + (1618 - 620) / 2);
    EXPECT_EQ(frame.top, kOwnerRect.top + (1040 - 550) / 2);
    const auto exit = headless::FindControl(w, kAboutExitId);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->kind, platform::ControlKind::pushButton);
    EXPECT_EQ(exit->text, u"EXIT");
    EXPECT_EQ(exit->rect, (platform::PixelRect{224, 468, 378, 502}));

    // Drops what the first opening recorded, so the single invalidation expected below belongs to
    // the second request. The show count survives the clearing and therefore covers both requests.
    headless::ClearWindowRecords(w);
    ShowAboutWindow(ui, owner);
    EXPECT_EQ(AboutWindow(ui), w);
    EXPECT_EQ(headless::LiveToolWindows().size(), 1u);
    EXPECT_EQ(headless::ToolWindowShowCount(w), 2);
    EXPECT_EQ(headless::WholeClientInvalidations(w), 1);
}

TEST_F(AboutWindowTest, ExitAndTheCloseBoxDestroyItAndTheNextRequestBuildsAFreshOne) {
    ShowAboutWindow(ui, owner);
    const platform::WindowHandle first = AboutWindow(ui);
    ASSERT_TRUE(headless::ClickControl(first, kAboutExitId));
    EXPECT_FALSE(platform::WindowExists(first));
    // The ui must forget the handle when the window goes, or the next request would try to raise a
    // dead window.
    EXPECT_EQ(AboutWindow(ui), nullptr);

    ShowAboutWindow(ui, owner);
    const platform::WindowHandle second = AboutWindow(ui);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ASSERT_TRUE(headless::PressCloseBox(second));
    EXPECT_FALSE(platform::WindowExists(second));
    EXPECT_EQ(AboutWindow(ui), nullptr);
    EXPECT_TRUE(headless::LiveToolWindows().empty());
}

TEST_F(AboutWindowTest, TheTextsSpeakOfThisProgramOnly) {
    const AboutInfo& info = AboutTexts();
    EXPECT_EQ(info.title, u"PERCUSSOMATIC");
    EXPECT_EQ(info.versionLine, u"Virtual Rebuild - Version 1.0.5");
    EXPECT_EQ(info.label, u"BRASSFEATHER");
    // Allows 240 to 280 UTF-16 units, so small rewording passes.
    EXPECT_NEAR(static_cast<double>(info.introduction.size()), 260.0, 20.0);
    // The leading space belongs to the text: one space and 17 more characters make the 18.
    EXPECT_EQ(info.features.substr(0, 18), u" 16-step sequencer");
    EXPECT_EQ(info.footer.find(u'\n'), std::u16string_view::npos);
}

// Paint into a canvas as the window's own paint would.
platform::CanvasPtr Painted(platform::PixelSize client) {
    platform::CanvasPtr canvas = platform::CreateCanvas(client.width, client.height);
    PaintAbout(canvas.get(), client, AboutTexts());
    return canvas;
}

bool AllPaper(const platform::Image* image, int left, int top, int right, int bottom) {
    // Right and bottom are exclusive, and the first pixel off the paper colour ends the scan. An
    // empty area would count as paper.
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!Near(platform::ReadPixel(image, x, y), 0xFFF6F0DC)) return false;
        }
    }
    return true;
}

TEST_F(AboutWindowTest, PaintsItsFrameRuleAndPanelsInTheirPlaces) {
    const platform::PixelSize client{604, 511};
    const platform::CanvasPtr canvas = Painted(client);
    const platform::Image* image = platform::CanvasImage(canvas.get());
    EXPECT_TRUE(Near(platform::ReadPixel(image, 4, 4), 0xFFF6F0DC));
    EXPECT_TRUE(Near(platform::ReadPixel(image, 10, 300), 0xFF706452));
    EXPECT_TRUE(Near(platform::ReadPixel(image, 300, 10), 0xFF706452));
    // The rule is thin: two rows further down the paper shows again.
    EXPECT_TRUE(Near(platform::ReadPixel(image, 300, 112), 0xFFB58E30));
    EXPECT_TRUE(Near(platform::ReadPixel(image, 300, 114), 0xFFF6F0DC));
    // Ink in each text panel, none in the gutter between the two columns or under the footer.
    EXPECT_FALSE(AllPaper(image, 38, 28, 566, 74));
    EXPECT_FALSE(AllPaper(image, 50, 132, 554, 207));
    EXPECT_FALSE(AllPaper(image, 52, 252, 284, 402));
    EXPECT_FALSE(AllPaper(image, 324, 252, 552, 402));
    EXPECT_FALSE(AllPaper(image, 42, 424, 562, 454));
    EXPECT_TRUE(AllPaper(image, 286, 222, 322, 402));
    // Stops at x 220, just short of the EXIT button's left edge at 224.
    EXPECT_TRUE(AllPaper(image, 12, 456, 220, 498));
}

TEST_F(AboutWindowTest, TheCreditsPanelKeepsItsPlaceWhateverTheClientSize) {
    const platform::CanvasPtr small = Painted({604, 511});
    const platform::CanvasPtr large = Painted({800, 640});
    for (int y = 222; y < 402; ++y) {
        for (int x = 52; x < 284; ++x) {
            // Compares exactly, without Near, and stops at the first differing pixel.
            ASSERT_EQ(platform::ReadPixel(platform::CanvasImage(small.get()), x, y),
                      platform::ReadPixel(platform::CanvasImage(large.get()), x, y))
                << x << ", " << y;
        }
    }
}

TEST_F(AboutWindowTest, TheWindowPaintsThroughTheSamePainter) {
    ShowAboutWindow(ui, owner);
    const platform::CanvasPtr shown = headless::PaintToolWindow(AboutWindow(ui));
    // Takes the client size from the live window, so both pictures have the same dimensions.
    const platform::CanvasPtr direct = Painted(platform::ClientSize(AboutWindow(ui)));
    EXPECT_EQ(platform::ReadPixels(platform::CanvasImage(shown.get())), platform::ReadPixels(platform::CanvasImage(direct.get())));
}

}  // namespace
}  // namespace quillmark::testing
