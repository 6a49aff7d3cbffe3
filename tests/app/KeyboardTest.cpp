// The main window's keys: Escape ends the program at once; Ctrl with plus or minus zooms,
// keeps the window centred and remembers the scale; everything else is left alone.

#include <gtest/gtest.h>

#include <string>

#include "tests/app/MainWindowFixture.h"
#include "tests/files/BlockedWrites.h"

namespace quillmark::testing {
namespace {

using platform::PixelRect;

TEST_F(MainWindowTest, EscapeDestroysTheWindowAndEndsTheLoopWithZero) {
    EXPECT_TRUE(Key(platform::kKeyEscape, false));

    // The window is already gone here, but the headless platform still answers questions about its
    // old handle, while the machine has dropped its own copy.
    EXPECT_TRUE(headless::WasDestroyed(window));
    EXPECT_EQ(headless::QuitExitCode(), 0);
    EXPECT_EQ(machine.mainWindow, nullptr);
}

// One zoom step: the scale before it, the key pressed together with Ctrl, and the scale and file
// text expected after it.
struct ZoomCase {
    const char* what;
    double startScale;
    uint32_t key;
    double scale;
    const char* fileText;
};

TEST_F(MainWindowTest, CtrlPlusAndMinusZoomAboutTheCentreAndWriteTheScale) {
    const ZoomCase cases[] = {
        {"Ctrl+minus", 1.0, platform::kKeyMinus, 0.95, "0.950"},
        {"Ctrl+keypad minus", 1.0, platform::kKeyNumpadMinus, 0.95, "0.950"},
        {"Ctrl+plus", 0.5, platform::kKeyPlus, 0.55, "0.550"},
        {"Ctrl+keypad plus", 0.5, platform::kKeyNumpadPlus, 0.55, "0.550"},
        {"Ctrl+minus at the smallest", 0.3, platform::kKeyMinus, 0.25, "0.250"},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.what);
        machine.ui.layoutScale = c.startScale;
        // Every case starts from the same full-size frame, even where startScale is smaller, so
        // the centre cannot drift from one case to the next. The size expected afterwards depends
        // on the new scale alone.
        platform::MoveWindowTo(window, kStartRect.left, kStartRect.top, 1618, 1040);
        const PixelRect before = Frame();

        EXPECT_TRUE(Key(c.key, true));

        // Steps of 0.05 have no exact binary form, hence the tolerance; the file holds the scale
        // rounded to three decimals.
        EXPECT_NEAR(machine.ui.layoutScale, c.scale, 1e-9);
        EXPECT_EQ(TempFolder::Read(folder / kLayoutScaleFileName), c.fileText);
        const PixelRect size = WindowSizeFor(c.scale, {1920, 1080});
        const PixelRect after = Frame();
        EXPECT_EQ(after.right - after.left, size.right);
        EXPECT_EQ(after.bottom - after.top, size.bottom);
        // Centred where it was, to the pixel that integer halves allow.
        EXPECT_NEAR((after.left + after.right) / 2.0, (before.left + before.right) / 2.0, 1.0);
        EXPECT_NEAR((after.top + after.bottom) / 2.0, (before.top + before.bottom) / 2.0, 1.0);
        // The resize rebuilt the scenery for the new client and asked for a full repaint.
        EXPECT_EQ(StaticBackgroundSize(machine.ui), (platform::PixelSize{size.right, size.bottom}));
        EXPECT_GE(headless::WholeClientInvalidations(window), 1);
        // Drops this case's records, so its repaint cannot satisfy the check in the next one.
        headless::ClearWindowRecords(window);
    }
}

// The start frame runs from 151 to 1769 and from 20 to 1060, so its centre is 960, 540, the middle
// of the screen. The width 1537.1 becomes 1538, which puts the left edge at (1920 - 1538) / 2 =
// 191; the height 988 puts the top at (1080 - 988) / 2 = 46.
TEST_F(MainWindowTest, CtrlMinusFromFullSizeGivesNinetyFivePercentCentredOnTheScreen) {
    EXPECT_TRUE(Key(platform::kKeyMinus, true));

    // 95 % of 1618 x 1040, rounded as the window size is.
    EXPECT_EQ(Frame(), (PixelRect{191, 46, 191 + 1538, 46 + 988}));
    EXPECT_EQ(TempFolder::Read(folder / kLayoutScaleFileName), "0.950");
}

TEST_F(MainWindowTest, ZoomBeyondTheLimitChangesNothing) {
    EXPECT_TRUE(Key(platform::kKeyPlus, true));

    // Compared exactly, since a refused zoom must leave the scale untouched.
    EXPECT_EQ(machine.ui.layoutScale, 1.0);
    EXPECT_TRUE(headless::WindowMoves(window).empty());
    EXPECT_FALSE(std::filesystem::exists(folder / kLayoutScaleFileName));
}

// A failed write must not undo the zoom: the key still counts as taken and the window still
// shrinks to 1538 pixels.
TEST_F(MainWindowTest, ZoomStillWorksWhenTheScaleCannotBeSaved) {
    testing::BlockWritesInCurrentDirectory(kLayoutScaleFileName);

    EXPECT_TRUE(Key(platform::kKeyMinus, true));

    EXPECT_NEAR(machine.ui.layoutScale, 0.95, 1e-9);
    EXPECT_EQ(Frame().right - Frame().left, 1538);
}

TEST_F(MainWindowTest, KeysWithoutTheirModifierOrMeaningAreNotTaken) {
    const uint32_t keys[] = {platform::kKeyPlus, platform::kKeyMinus, platform::kKeyNumpadPlus,
                             platform::kKeyNumpadMinus, 'A', 13, 0};
    for (const uint32_t key : keys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Key(key, false));
    }
    // Ctrl alone is not enough either; the key has to be one of the zoom keys.
    EXPECT_FALSE(Key('A', true));

    EXPECT_EQ(machine.ui.layoutScale, 1.0);
    EXPECT_TRUE(headless::WindowMoves(window).empty());
    EXPECT_FALSE(headless::WasDestroyed(window));
    EXPECT_FALSE(std::filesystem::exists(folder / kLayoutScaleFileName));
}

}  // namespace
}  // namespace quillmark::testing
