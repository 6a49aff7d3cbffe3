// Overlay text, centred in its rectangle.

#include "tests/renderer/RenderFixture.h"
#include "ui/Renderer.h"

namespace quillmark::testing {
namespace {

// Bounding box with inclusive edges. The start values are inverted so that the first inked pixel
// replaces all four, and a blank image keeps left > right, which callers test for.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Ink FindInk(const platform::Image* image) {
    Ink ink;
    for (int y = 0; y < platform::ImageHeight(image); ++y) {
        for (int x = 0; x < platform::ImageWidth(image); ++x) {
            // Any coverage counts as ink, including the faint pixels of smoothed edges, so the box
            // is the widest extent the text touches.
            if (Alpha(platform::ReadPixel(image, x, y)) == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST(CenteredTextTest, TextSitsInTheMiddleOfItsRectangleInItsColour) {
    platform::CanvasPtr canvas = platform::CreateCanvas(200, 60);
    const platform::PixelRect box{40, 10, 160, 50};
    DrawCenteredText(canvas.get(), u"CARDS", box, 13.0, 0xFF00FF00u);
    const platform::Image* image = platform::CanvasImage(canvas.get());
    const Ink ink = FindInk(image);
    // Must be fatal: the start values of an empty box would make the measurements below
    // meaningless.
    ASSERT_LE(ink.left, ink.right) << "nothing drawn";
    EXPECT_GE(ink.left, box.left);
    EXPECT_LT(ink.right, box.right);
    // The + 1 turns the inclusive right edge into an exclusive one like that of box. Ink from 70
    // to 129 gives (70 + 129 + 1) / 2 = 100, the middle of 40 to 160.
    EXPECT_NEAR((ink.left + ink.right + 1) / 2.0, (box.left + box.right) / 2.0, 2.0);
    EXPECT_NEAR((ink.top + ink.bottom + 1) / 2.0, (box.top + box.bottom) / 2.0, 3.0);
    // About 13 pixels high for capitals of a 13-pixel font.
    EXPECT_GE(ink.bottom - ink.top + 1, 7);
    EXPECT_LE(ink.bottom - ink.top + 1, 14);
    int green = 0;
    for (int y = ink.top; y <= ink.bottom; ++y) {
        for (int x = ink.left; x <= ink.right; ++x) {
            const uint32_t p = platform::ReadPixel(image, x, y);
            // Partly covered edge pixels are skipped, as the exact colour is expected just where
            // coverage is full. The count afterwards proves that such pixels existed.
            if (Alpha(p) == 255) {
                EXPECT_EQ(p, 0xFF00FF00u);
                ++green;
            }
        }
    }
    EXPECT_GT(green, 10);
}

TEST(CenteredTextTest, LongTextIsCutAtTheRectangle) {
    platform::CanvasPtr canvas = platform::CreateCanvas(200, 40);
    // The box leaves 50 pixels or more of canvas on its left and right, so text running past it
    // would show up as ink outside.
    const platform::PixelRect box{50, 5, 110, 35};
    DrawCenteredText(canvas.get(), u"A LABEL FAR TOO LONG FOR ITS BUTTON", box, 14.0, 0xFFFFFF00u);
    const Ink ink = FindInk(platform::CanvasImage(canvas.get()));
    ASSERT_LE(ink.left, ink.right);
    EXPECT_GE(ink.left, box.left);
    EXPECT_LT(ink.right, box.right);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LT(ink.bottom, box.bottom);
}

TEST(CenteredTextTest, ALineBreakAndATooLongLineBothGoOnToASecondLine) {
    const platform::PixelRect box{0, 0, 200, 100};
    // Draws on a fresh canvas per call, so ink from an earlier text cannot enlarge the measured
    // height.
    const auto inkHeight = [&](std::u16string_view text, platform::PixelRect r) {
        platform::CanvasPtr canvas = platform::CreateCanvas(200, 100);
        DrawCenteredText(canvas.get(), text, r, 14.0, 0xFFFFFFFFu);
        const Ink ink = FindInk(platform::CanvasImage(canvas.get()));
        return ink.bottom - ink.top + 1;
    };
    // Height of a single line as the yardstick. Two lines exceed twice that because of the gap
    // between them, while an ignored break would leave the height about the same.
    const int one = inkHeight(u"SAVE", box);
    EXPECT_GT(inkHeight(u"SAVE\nLOAD", box), one * 2);
    EXPECT_GT(inkHeight(u"SAVE LOAD", {60, 0, 110, 100}), one * 2) << "words wrap at the width";
}

}  // namespace
}  // namespace quillmark::testing
