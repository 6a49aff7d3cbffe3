// The card menu: its layout for any client, how it looks, where a press inside it goes, and
// what TITLE, SAVE, LOAD and CANCEL do to the bank and its files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cards/CardFile.h"
#include "sequencer/Switches.h"
#include "platform/Files.h"
#include "platform/common/Utf16Text.h"
#include "tests/drawing/PixelHelpers.h"
#include "tests/files/WriteBlocker.h"
#include "tests/ui/OverlayFixture.h"
#include "ui/OverlayClick.h"

namespace quillmark::testing {
namespace {

using platform::PixelRect;

// The expected numbers fix the layout to the pixel. In a 1618 x 1040 client the panel leaves 227
// px at either side and 73 above and below, the arrows are 54 px squares set 22 px in from its
// sides, and TITLE, SAVE and LOAD are 92 px wide with 10 px between them, centred as a row. The
// card is 271 x 782, a ratio of about 0.35, which the narrow client's 72 x 207 card keeps.
TEST(CardMenuLayout, FollowsTheClientAndKeepsTheCardsRatio) {
    const CardMenuRects usual = CardMenuLayout({1618, 1040});
    EXPECT_EQ(usual.panel, (PixelRect{227, 73, 1391, 967}));
    EXPECT_EQ(usual.titleBand, (PixelRect{227, 73, 1391, 113}));
    EXPECT_EQ(usual.previous, (PixelRect{249, 493, 303, 547}));
    EXPECT_EQ(usual.next, (PixelRect{1315, 493, 1369, 547}));
    EXPECT_EQ(usual.card, (PixelRect{673, 121, 944, 903}));  // as high as there is room for
    EXPECT_EQ(usual.title, (PixelRect{661, 925, 753, 955}));
    EXPECT_EQ(usual.save, (PixelRect{763, 925, 855, 955}));
    EXPECT_EQ(usual.load, (PixelRect{865, 925, 957, 955}));
    EXPECT_EQ(usual.cancel, (PixelRect{1287, 83, 1375, 111}));

    // Tall and narrow: the card takes the whole width there is and keeps its ratio.
    EXPECT_EQ(CardMenuLayout({400, 2000}).card, (PixelRect{164, 188, 236, 395}));
}

// Starts each test with the bank loaded and the menu open. The menu is opened by its flag and not
// by a press, so a test's own press is the first one the menu gets.
class CardMenuTest : public OverlayTest {
protected:
    // The base goes first: machine and ui, which the next lines change, are set up by it.
    void SetUp() override {
        OverlayTest::SetUp();
        LoadCardBank(machine.cardBank);
        ui.cardMenuOpen = true;
    }
    // The file's present bytes, for comparing what was written with the card in memory. Slots
    // count from 0 but file names from 1, so slot 0 is card_01.
    static std::string CardFile(std::size_t slot) { return TempFolder::Read(CardFilePath(kCardFolder, slot)); }
};

TEST_F(CardMenuTest, ArrowsStepThroughTheTenSlotsAndWrapBothWays) {
    const CardMenuRects r = Menu();
    // The top left pixel belongs to the arrow. Stepping back from slot 0 has to wrap to 9 and not
    // run below zero in an unsigned index.
    EXPECT_TRUE(HandleOverlayClick(ui, window, r.previous.left, r.previous.top));
    EXPECT_EQ(machine.cardBank.selectedCard, 9u);
    // Right and bottom edges are exclusive, so right - 1 and bottom - 1 name the last pixel that
    // still hits. From slot 9 the step wraps forward to 0.
    EXPECT_TRUE(HandleOverlayClick(ui, window, r.next.right - 1, r.next.bottom - 1));
    EXPECT_EQ(machine.cardBank.selectedCard, 0u);
    // A step changes the title and the card together, so the last area marked for repainting is
    // the whole panel.
    EXPECT_EQ(headless::InvalidatedRects(window).back(), r.panel);
    EXPECT_TRUE(ui.cardMenuOpen);
}

TEST_F(CardMenuTest, APressInsideThePanelIsSwallowedAndOneOutsideReachesTheFrontPanel) {
    const CardMenuRects r = Menu();
    struct Case {
        const char* what;
        int32_t x, y;
        bool taken;
    } const cases[] = {
        {"card picture", (r.card.left + r.card.right) / 2, (r.card.top + r.card.bottom) / 2, true},
        {"title band", r.panel.left + 5, r.panel.top + 5, true},
        {"last pixel of the panel", r.panel.right - 1, r.panel.bottom - 1, true},
        {"right of the panel", r.panel.right, r.panel.top + 100, false},
        {"below the panel", r.panel.left + 100, r.panel.bottom, false},
    };
    // The return value tells whether the menu took the press. The cases sit on both sides of the
    // edge: panel.right - 1 is taken, panel.right is not. Neither kind may close the menu or
    // change the slot.
    for (const Case& c : cases) {
        EXPECT_EQ(HandleOverlayClick(ui, window, c.x, c.y), c.taken) << c.what;
        EXPECT_TRUE(ui.cardMenuOpen) << c.what;
        EXPECT_EQ(machine.cardBank.selectedCard, 0u) << c.what;
    }
    // A step key under the panel stays unpunched; beside the panel the cabinet still moves
    // the window.
    int keyInside = -1;
    // Finds the first visible step key whose top left corner, one pixel in, lies under the panel.
    // It is searched for in the layout table so that the test does not depend on one key's
    // position.
    for (int row = 0; row < kLayoutRowCount && keyInside < 0; ++row) {
        const PixelRect e = ElementClientRect(window, row, 0);
        if (LayoutTable[row].visible && IsStepKey(row) && RectContains(r.panel, e.left + 1, e.top + 1)) keyInside = row;
    }
    // Without such a key the press below would prove nothing, and -1 is no row to ask a rectangle
    // for.
    ASSERT_GE(keyInside, 0);
    const PixelRect k = ElementClientRect(window, keyInside, 0);
    // This press goes through the window and not straight to HandleOverlayClick, so it shows that
    // a taken press is not passed on to the keys.
    Press(k.left + 1, k.top + 1);
    EXPECT_EQ(transport.livePattern, Pattern{});

    // Checks the premise first: the point must lie beside the panel, or the drag below would say
    // nothing about presses outside it.
    ASSERT_FALSE(RectContains(r.panel, 10, 500));
    headless::DeliverEvent(window, platform::LeftPressEvent{10, 500});
    EXPECT_TRUE(machine.windowDrag.windowDragActive);
    // Pairs the press with its release, so the test does not end in the middle of a drag.
    headless::DeliverEvent(window, platform::LeftReleaseEvent{10, 500});
}

// SAVE copies the live panel into the selected slot and then writes that slot's file. The pattern
// step and the tempo are set beforehand so that the card has something of its own to carry.
TEST_F(CardMenuTest, SaveMakesTheSlotPresentAndWritesThePanelIntoItsFile) {
    machine.cardBank.selectedCard = 4;
    transport.livePattern[2][3] = true;
    sequencer.panel.tempoBpm = 120.0;
    PressIn(Menu().save);

    const PunchCard& card = machine.cardBank.slots[4];
    EXPECT_TRUE(card.present);
    EXPECT_TRUE(card.settings.hasSettings);
    EXPECT_TRUE(card.grid[2][3]);
    // File and memory must agree: the file holds exactly the text made from the card as it now
    // stands in the bank.
    EXPECT_EQ(CardFile(4), CardFileText(card, 4));
    // rfind with position 0 can match only at the very start, so 0 means the file begins with this
    // line.
    EXPECT_EQ(CardFile(4).rfind("_PERCUSSOMATIC_CARD_V4\n", 0), 0u);
    EXPECT_TRUE(ui.cardMenuOpen);
    EXPECT_TRUE(headless::ShownMessageBoxes().empty());
}

TEST_F(CardMenuTest, AFailedSaveShowsWhyAndLeavesTheOldFileAsItWas) {
    // A first save that succeeds gives the slot a file, so there is an old one to lose.
    PressIn(Menu().save);
    const std::string old = CardFile(0);
    transport.livePattern[0][0] = true;
    std::string reason;
    {
        // The block lasts for this scope only. Both the menu's save and the comparison write must
        // happen inside it, or they would not meet the same error.
        const WriteBlocker blocker(CardFilePath(kCardFolder, 0));
        // If the block did not take hold, SAVE would succeed and the checks below would fail for
        // another cause.
        ASSERT_TRUE(blocker.Holding());
        PressIn(Menu().save);
        // What the system says of the same write, to find in the box.
        reason = platform::WriteFileReplacingWithReason(CardFilePath(kCardFolder, 0), std::string(64, 'x')).reason;
    }
    // An empty reason would be found in any text, and the last check would pass without showing
    // anything.
    ASSERT_FALSE(reason.empty());
    // Neither the failed save nor the 64 characters of the comparison write may have reached the
    // file.
    EXPECT_EQ(CardFile(0), old);
    EXPECT_TRUE(machine.cardBank.slots[0].grid[0][0]) << "the card in memory takes the change";
    const auto boxes = headless::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, window);
    EXPECT_EQ(boxes[0].caption, u"Save Punch Card");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_NE(boxes[0].text.find(u"card_01.zelcard"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(platform::Utf8ToUtf16(reason)), std::u16string::npos) << "the system's reason";
}

TEST_F(CardMenuTest, TitleAsksWithTheShownTitleAndStoresTheCleanedAnswer) {
    // The slot has to be present first, because only then does a new title reach a file, as the
    // next test shows.
    PressIn(Menu().save);
    // Blanks and tabs are cut from both ends while the tab inside stays, giving "Samba", a tab and
    // "Night". The reply is queued before the press, since the prompt is answered during it.
    headless::QueueTextPromptReply({true, u"  Samba\tNight \t"});
    PressIn(Menu().title);

    const auto asked = headless::AskedPrompts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].owner, window);
    EXPECT_EQ(asked[0].caption, u"Punch Card Title");
    EXPECT_EQ(asked[0].label, u"Punch Card title:");
    // The slot has no title of its own yet, so the prompt offers the default one, numbered from 1:
    // slot 0 gives 01.
    EXPECT_EQ(asked[0].text, u"PUNCH CARD 01");
    EXPECT_EQ(asked[0].maxCharacters, 32u);
    EXPECT_EQ(machine.cardBank.slots[0].title, u"Samba\tNight");
    // The line breaks on either side make this match the whole TITLE line, so a blank left at the
    // end would fail it.
    EXPECT_NE(CardFile(0).find("\nTITLE=Samba\tNight\n"), std::string::npos);

    // Cancelled or closed: nothing changes.
    headless::QueueTextPromptReply({false, u"ignored"});
    PressIn(Menu().title);
    EXPECT_EQ(machine.cardBank.slots[0].title, u"Samba\tNight");
    EXPECT_EQ(headless::AskedPrompts().back().text, u"Samba\tNight");
}

// The title is kept in memory for a later save, but naming a slot does not make it present, and a
// slot that is not present gets no file.
TEST_F(CardMenuTest, RetitlingAnEmptySlotWritesNothing) {
    headless::QueueTextPromptReply({true, u"Bolero"});
    PressIn(Menu().title);
    EXPECT_EQ(machine.cardBank.slots[0].title, u"Bolero");
    EXPECT_FALSE(machine.cardBank.slots[0].present);
    EXPECT_FALSE(std::filesystem::exists(CardFilePath(kCardFolder, 0)));
}

TEST_F(CardMenuTest, TheMenuUnderTheTitleDialogTakesNoPresses) {
    const CardMenuRects r = Menu();
    bool menuTook = false;
    // The hook runs while the prompt is up, in the middle of the press on TITLE. That is the one
    // moment when a second press could reach the menu, so hook and reply must both be set before
    // that press.
    headless::SetDuringTextPrompt([&] {
        menuTook = HandleOverlayClick(ui, window, r.next.left, r.next.top);
        // CANCEL would close the menu at any other time; the menu still being open at the end
        // shows that this press was ignored.
        PressIn(r.cancel);
    });
    headless::QueueTextPromptReply({false, {}});
    PressIn(r.title);
    EXPECT_TRUE(menuTook) << "taken, so it reaches nothing under the menu either";
    EXPECT_EQ(machine.cardBank.selectedCard, 0u);
    EXPECT_TRUE(ui.cardMenuOpen);
}

// --- how the menu looks, measured in the drawn picture ---

// What lies under the menu: a grey that is neither the menu's colours nor its shadow's.
constexpr uint32_t kBackdrop = 0xFF808080u;
constexpr uint32_t kMenuFill = 0xFF5C6C6Eu;

// The sum of the red, green and blue differences, from 0 to 765; alpha is left out. The dimmed
// label's 616364 against the menu fill's 5C6C6E gives 5 + 9 + 10 = 24, so the fill itself would
// pass a limit of 30, and a search for that grey must stay within the button.
int ColourDistance(uint32_t a, uint32_t b) {
    return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}

// The pixels of r that pass a test, and the box holding them.
struct Ink {
    int count = 0;
    // Both ends are inclusive, unlike those of a PixelRect, and it stays empty until a pixel
    // passes.
    InkBox box;
    // The + 1 follows from the inclusive ends: ink from column 5 to column 9 is 5 wide.
    int Width() const { return box.Empty() ? 0 : box.right - box.left + 1; }
};

// The test may be a plain function such as Cream or a lambda; it gets the pixel's colour and says
// whether it counts as ink.
template <typename Test>
Ink InkIn(const platform::Image* image, const PixelRect& r, Test test) {
    Ink ink;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!test(platform::ReadPixel(image, x, y))) continue;
            ++ink.count;
            ink.box.left = std::min(ink.box.left, x);
            ink.box.right = std::max(ink.box.right, x);
            ink.box.top = std::min(ink.box.top, y);
            ink.box.bottom = std::max(ink.box.bottom, y);
        }
    }
    return ink;
}

// Lettering of the cream the title and arrows are drawn in.
bool Cream(uint32_t p) { return ColourDistance(p, 0xFFF4E2B8u) < 60; }
// The white of a label that is not dimmed.
bool Bright(uint32_t p) { return Red(p) > 200 && Green(p) > 200 && Blue(p) > 200; }

// Rows of ink in column x of r.
int InkedRowsInColumn(const platform::Image* image, const PixelRect& r, int x) {
    // Each comparison adds 0 or 1, so the sum is the height of the ink in that one column, gaps
    // left out.
    int rows = 0;
    for (int y = r.top; y < r.bottom; ++y) rows += Cream(platform::ReadPixel(image, x, y));
    return rows;
}

class CardMenuPictureTest : public CardMenuTest {
protected:
    // Each call replaces canvas_, so a picture from an earlier call must be measured before the
    // next one is drawn. The backdrop goes on first, because the shadow is blended with what is
    // under it.
    const platform::Image* Draw() {
        canvas_ = platform::CreateCanvas(1618, 1040);
        platform::ClearCanvas(canvas_.get(), kBackdrop);
        DrawCardMenu(ui, canvas_.get(), window);
        return platform::CanvasImage(canvas_.get());
    }
    // A present card of slot 4 that keeps the empty slot's default title.
    void FillSlot4() {
        // Set directly in the bank, not by a press on SAVE, so no file is written and nothing but
        // the slot's state differs between the two pictures.
        machine.cardBank.slots[4].present = true;
        machine.cardBank.slots[4].title.clear();
    }
    platform::CanvasPtr canvas_;
};

TEST_F(CardMenuPictureTest, ThePanelIsFilledAndBorderedAndCastsItsShadowDownAndRight) {
    const CardMenuRects r = Menu();
    const platform::Image* image = Draw();
    // Grey under the shadow's black at 0xBE: 0x80 x (255 - 190) / 255.
    constexpr uint32_t kShadowed = 0xFF212121u;
    // Half way down the side, well away from the corners, where the shadow's offset would change
    // the answer.
    const int32_t cy = (r.panel.top + r.panel.bottom) / 2;
    struct Point {
        const char* what;
        int32_t x, y;
        uint32_t expected;
    } const points[] = {
        {"inside, below the title band", r.panel.left + 10, r.panel.top + 60, kMenuFill},
        {"inside, above the buttons", r.panel.right - 10, r.panel.bottom - 50, kMenuFill},
        {"left border", r.panel.left, cy, 0xFF232D2Fu},
        {"bottom border", (r.panel.left + r.panel.right) / 2, r.panel.bottom - 1, 0xFF232D2Fu},
        {"shadow right of the panel", r.panel.right + 3, cy, kShadowed},
        {"shadow below the panel", r.panel.left + 100, r.panel.bottom + 3, kShadowed},
        {"shadow's own corner", r.panel.right + 5, r.panel.bottom + 5, kShadowed},
        {"right of the panel's top: the shadow starts lower", r.panel.right + 3, r.panel.top + 3, kBackdrop},
        {"below the panel's left: the shadow starts further right", r.panel.left + 3, r.panel.bottom + 3, kBackdrop},
        {"past the shadow", r.panel.right + 6, cy, kBackdrop},
        {"left of the panel", r.panel.left - 1, cy, kBackdrop},
    };
    // The shadow is offset by 6 px: right + 5 is still dark and right + 6 is backdrop again. A
    // channel may be off by 2, since the blend gives 32.6 for 0x21, which is 33.
    for (const Point& p : points) {
        EXPECT_TRUE(Near(platform::ReadPixel(image, p.x, p.y), p.expected, 2))
            << p.what << ": " << std::hex << platform::ReadPixel(image, p.x, p.y);
    }
}

TEST_F(CardMenuPictureTest, AnEmptySlotsTitleSaysEmptyAndItsLoadIsDimmed) {
    machine.cardBank.selectedCard = 4;
    const CardMenuRects r = Menu();
    // Leaves out 2 px at each edge, so the button's border is not counted as lettering. A button
    // of 92 x 30 leaves 88 x 26.
    const auto lightInside = [](const PixelRect& box) {
        return PixelRect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    };
    // The empty slot is measured completely before FillSlot4 and the second Draw, which replaces
    // this picture.
    const platform::Image* emptyImage = Draw();
    const Ink emptyTitle = InkIn(emptyImage, r.titleBand, Cream);
    const Ink emptyLoad = InkIn(emptyImage, lightInside(r.load), Bright);
    // The dimmed label is still there, grey on the dark button (about 0x31373A under it).
    const Ink dimmedLoad = InkIn(emptyImage, lightInside(r.load), [](uint32_t p) {
        return ColourDistance(p, 0xFF616364u) < 30;
    });
    const Ink emptySave = InkIn(emptyImage, lightInside(r.save), Bright);

    FillSlot4();
    const platform::Image* presentImage = Draw();
    const Ink presentTitle = InkIn(presentImage, r.titleBand, Cream);
    const Ink presentLoad = InkIn(presentImage, lightInside(r.load), Bright);

    // "PUNCH CARD 05" alone, centred; " - EMPTY" widens it by about two thirds.
    ASSERT_GT(presentTitle.count, 100);
    // The test asks for half as wide again, less than the expected two thirds, to leave room for
    // differences between fonts.
    EXPECT_GT(emptyTitle.Width(), presentTitle.Width() * 3 / 2) << emptyTitle.Width() << " against "
                                                                << presentTitle.Width();
    EXPECT_LT(emptyTitle.box.left, presentTitle.box.left - 20);
    EXPECT_GT(emptyTitle.box.right, presentTitle.box.right + 20);
    const int32_t bandMiddle = (r.titleBand.left + r.titleBand.right) / 2;
    // The band's middle and the middle of the ink may differ by a few pixels, as glyphs do not
    // fill their advance evenly on both sides.
    EXPECT_NEAR((presentTitle.box.left + presentTitle.box.right) / 2, bandMiddle, 3);
    EXPECT_NEAR((emptyTitle.box.left + emptyTitle.box.right) / 2, bandMiddle, 3);

    EXPECT_GT(presentLoad.count, 20) << "LOAD of a present card";
    EXPECT_EQ(emptyLoad.count, 0) << "LOAD of an empty slot";
    EXPECT_GT(dimmedLoad.count, 20) << "LOAD of an empty slot";
    EXPECT_GT(emptySave.count, 20) << "SAVE is never dimmed";
}

TEST_F(CardMenuPictureTest, TheArrowsPointTheWayTheyStep) {
    const CardMenuRects r = Menu();
    const platform::Image* image = Draw();
    struct Arrow {
        const char* what;
        PixelRect rect;
        bool pointsLeft;
    } const arrows[] = {{"previous", r.previous, true}, {"next", r.next, false}};
    for (const Arrow& a : arrows) {
        SCOPED_TRACE(a.what);
        const Ink ink = InkIn(image, a.rect, Cream);
        ASSERT_GT(ink.count, 150) << "a 34 px triangle";
        EXPECT_GT(ink.box.bottom - ink.box.top, 12);
        // A triangle is tall at its base and thin at its tip.
        const int quarter = ink.Width() / 4;
        // A quarter of the width in from the tip a triangle has about a quarter of its full
        // height, and a quarter in from the base about three quarters.
        const int nearLeft = InkedRowsInColumn(image, a.rect, ink.box.left + quarter);
        const int nearRight = InkedRowsInColumn(image, a.rect, ink.box.right - quarter);
        if (a.pointsLeft) {
            // Says that the tip side has less than two thirds of the base side's rows. With about
            // 8 rows against 25 this is 24 < 50; a shape that is equally high on both sides fails.
            EXPECT_LT(nearLeft * 3, nearRight * 2) << nearLeft << " against " << nearRight;
        } else {
            EXPECT_LT(nearRight * 3, nearLeft * 2) << nearRight << " against " << nearLeft;
        }
    }
    // Nothing else in the panel's side margins is cream.
    const PixelRect betweenArrowAndCard{r.previous.right + 2, r.previous.top, r.card.left - 2, r.previous.bottom};
    // The 2 px at each end keep the soft edges of the arrow and the card out of the area.
    EXPECT_EQ(InkIn(image, betweenArrowAndCard, Cream).count, 0);
}

// With no card in the slot, LOAD must neither close the menu nor start the insertion nor change
// the pattern view. CANCEL then shows that the menu still answers presses.
TEST_F(CardMenuTest, LoadOfAnEmptySlotDoesNothingAndCancelCloses) {
    PressIn(Menu().load);
    EXPECT_TRUE(ui.cardMenuOpen);
    EXPECT_FALSE(ui.cardInsertion.insertionRunning);
    EXPECT_FALSE(transport.patternView);

    PressIn(Menu().cancel);
    EXPECT_FALSE(ui.cardMenuOpen);
}

}  // namespace
}  // namespace quillmark::testing
