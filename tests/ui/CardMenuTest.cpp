// The card menu: its layout for any client, where a press inside it goes, and what TITLE,
// SAVE, LOAD and CANCEL do to the bank and its files.

#include <gtest/gtest.h>

#include <filesystem>

#include "cards/CardFile.h"
#include "sequencer/Switches.h"
#include "platform/Files.h"
#include "platform/common/Utf16Text.h"
#include "tests/files/WriteBlocker.h"
#include "tests/ui/OverlayFixture.h"
#include "ui/OverlayClick.h"

namespace quillmark::testing {
namespace {

using platform::PixelRect;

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

class CardMenuTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        LoadCardBank(machine.cardBank);
        ui.cardMenuOpen = true;
    }
    static std::string CardFile(std::size_t slot) { return TempFolder::Read(CardFilePath(kCardFolder, slot)); }
};

TEST_F(CardMenuTest, ArrowsStepThroughTheTenSlotsAndWrapBothWays) {
    const CardMenuRects r = Menu();
    EXPECT_TRUE(HandleOverlayClick(ui, window, r.previous.left, r.previous.top));
    EXPECT_EQ(machine.cardBank.selectedCard, 9u);
    EXPECT_TRUE(HandleOverlayClick(ui, window, r.next.right - 1, r.next.bottom - 1));
    EXPECT_EQ(machine.cardBank.selectedCard, 0u);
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
    for (const Case& c : cases) {
        EXPECT_EQ(HandleOverlayClick(ui, window, c.x, c.y), c.taken) << c.what;
        EXPECT_TRUE(ui.cardMenuOpen) << c.what;
        EXPECT_EQ(machine.cardBank.selectedCard, 0u) << c.what;
    }
    // A step key under the panel stays unpunched; beside the panel the cabinet still moves
    // the window.
    int keyInside = -1;
    for (int row = 0; row < kLayoutRowCount && keyInside < 0; ++row) {
        const PixelRect e = ElementClientRect(window, row, 0);
        if (LayoutTable[row].visible && IsStepKey(row) && RectContains(r.panel, e.left + 1, e.top + 1)) keyInside = row;
    }
    ASSERT_GE(keyInside, 0);
    const PixelRect k = ElementClientRect(window, keyInside, 0);
    Press(k.left + 1, k.top + 1);
    EXPECT_EQ(transport.livePattern, Pattern{});

    ASSERT_FALSE(RectContains(r.panel, 10, 500));
    headless::DeliverEvent(window, platform::LeftPressEvent{10, 500});
    EXPECT_TRUE(machine.windowDrag.windowDragActive);
    headless::DeliverEvent(window, platform::LeftReleaseEvent{10, 500});
}

TEST_F(CardMenuTest, SaveMakesTheSlotPresentAndWritesThePanelIntoItsFile) {
    machine.cardBank.selectedCard = 4;
    transport.livePattern[2][3] = true;
    sequencer.panel.tempoBpm = 120.0;
    PressIn(Menu().save);

    const PunchCard& card = machine.cardBank.slots[4];
    EXPECT_TRUE(card.present);
    EXPECT_TRUE(card.settings.hasSettings);
    EXPECT_TRUE(card.grid[2][3]);
    EXPECT_EQ(CardFile(4), CardFileText(card, 4));
    EXPECT_EQ(CardFile(4).rfind("_PERCUSSOMATIC_CARD_V4\n", 0), 0u);
    EXPECT_TRUE(ui.cardMenuOpen);
    EXPECT_TRUE(headless::ShownMessageBoxes().empty());
}

TEST_F(CardMenuTest, AFailedSaveShowsWhyAndLeavesTheOldFileAsItWas) {
    PressIn(Menu().save);
    const std::string old = CardFile(0);
    transport.livePattern[0][0] = true;
    std::string reason;
    {
        const WriteBlocker blocker(CardFilePath(kCardFolder, 0));
        ASSERT_TRUE(blocker.Holding());
        PressIn(Menu().save);
        // What the system says of the same write, to find in the box.
        reason = platform::WriteFileReplacingWithReason(CardFilePath(kCardFolder, 0), std::string(64, 'x')).reason;
    }
    ASSERT_FALSE(reason.empty());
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
    PressIn(Menu().save);
    headless::QueueTextPromptReply({true, u"  Samba\tNight \t"});
    PressIn(Menu().title);

    const auto asked = headless::AskedPrompts();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].owner, window);
    EXPECT_EQ(asked[0].caption, u"Punch Card Title");
    EXPECT_EQ(asked[0].label, u"Punch Card title:");
    EXPECT_EQ(asked[0].text, u"PUNCH CARD 01");
    EXPECT_EQ(asked[0].maxCharacters, 32u);
    EXPECT_EQ(machine.cardBank.slots[0].title, u"Samba\tNight");
    EXPECT_NE(CardFile(0).find("\nTITLE=Samba\tNight\n"), std::string::npos);

    // Cancelled or closed: nothing changes.
    headless::QueueTextPromptReply({false, u"ignored"});
    PressIn(Menu().title);
    EXPECT_EQ(machine.cardBank.slots[0].title, u"Samba\tNight");
    EXPECT_EQ(headless::AskedPrompts().back().text, u"Samba\tNight");
}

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
    headless::SetDuringTextPrompt([&] {
        menuTook = HandleOverlayClick(ui, window, r.next.left, r.next.top);
        PressIn(r.cancel);
    });
    headless::QueueTextPromptReply({false, {}});
    PressIn(r.title);
    EXPECT_TRUE(menuTook) << "taken, so it reaches nothing under the menu either";
    EXPECT_EQ(machine.cardBank.selectedCard, 0u);
    EXPECT_TRUE(ui.cardMenuOpen);
}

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
