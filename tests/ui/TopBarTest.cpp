// The top bar: where its buttons sit, how they look by state, and where a press on them goes.

#include <gtest/gtest.h>

#include <algorithm>

#include "midi/MidiPort.h"
#include "panel/TopBarLayout.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/Tempo.h"
#include "tests/ui/OverlayFixture.h"
#include "platform/headless/HeadlessTextPrompt.h"
#include "ui/CardMenu.h"
#include "ui/OverlayClick.h"
#include "ui/TopBar.h"

namespace quillmark::testing {
namespace {

using platform::PixelRect;

// At 700 wide EFFECTS spans 378 to 456 and so overlaps the tempo box, which starts at 442 at
// either width. The layout does not move boxes apart; a press in the shared strip is settled by
// the order in which the click handler tests them.
TEST(TopBarLayout, LeftButtonsStayPutAndRightButtonsKeepTheirDistanceFromTheEdge) {
    for (const int32_t w : {1618, 700}) {
        SCOPED_TRACE(w);
        const TopBarRects bar = TopBarLayout(w);
        EXPECT_EQ(bar.info, (PixelRect{64, 12, 142, 40}));
        EXPECT_EQ(bar.tempo, (PixelRect{442, 12, 542, 40}));
        EXPECT_EQ(bar.effects, (PixelRect{w - 322, 12, w - 244, 40}));
        EXPECT_EQ(bar.midi, (PixelRect{w - 232, 12, w - 154, 40}));
        EXPECT_EQ(bar.cards, (PixelRect{w - 142, 12, w - 64, 40}));
    }
}

// The last digit is rounded, not cut off: 99.96 carries over to 100.0, where cutting would give
// 99.9. A whole number still shows its zero.
TEST(TopBarLabel, TempoHasOneDecimalAndAPoint) {
    EXPECT_EQ(TempoLabel(120.0), u"BPM 120.0");
    EXPECT_EQ(TempoLabel(40.0), u"BPM 40.0");
    EXPECT_EQ(TempoLabel(133.333), u"BPM 133.3");
    EXPECT_EQ(TempoLabel(99.96), u"BPM 100.0");
}

// Left and top edges belong to a box, right and bottom do not. INFO spans 64 to 142 by 12 to 40,
// so (141, 39) is its last pixel, while (142, 12) and (64, 40) are already outside.
TEST_F(OverlayTest, PressesOnTheTopBarAreTakenAndTheirRightAndBottomEdgesAreOutside) {
    struct Case {
        int32_t x, y;
        bool taken;
    } const cases[] = {
        {64, 12, true},  {141, 39, true}, {142, 12, false}, {64, 40, false}, {63, 12, false},
        {442, 12, true}, {542, 20, false},
        {1618 - 322, 20, true}, {1618 - 232, 20, true}, {1618 - 142, 20, true}, {1618 - 64, 20, false},
        {800, 500, false},  // with the menu closed, the panel's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HandleOverlayClick(ui, window, c.x, c.y), c.taken) << c.x << ", " << c.y;
        // Without this the two rows after CARDS would run with the menu open, and the press at
        // (800, 500) would no longer test a closed menu.
        ui.cardMenuOpen = false;  // CARDS opened it
    }
    // With the internal clock the tempo press must not bring up the explanation that the external
    // clock gives.
    EXPECT_TRUE(headless::ShownMessageBoxes().empty());
}

TEST_F(OverlayTest, UnderTheExternalClockTheTempoOnlyExplainsWhyItCannotBeSet) {
    transport.source = StepSource::midiClock;
    sequencer.panel.tempoBpm = 133.0;
    // So narrow that EFFECTS lies over the tempo box: the tempo is tested first and wins.
    headless::SetClientSize(window, {700, 500});
    // Guards the premise: EFFECTS starts at 700 - 322 = 378 and ends at 456, so x = 450 is in both
    // boxes. If the layout changed, the test would stop here instead of passing without an
    // overlap.
    ASSERT_TRUE(RectContains(TopBarLayout(700).effects, 450, 20));

    EXPECT_TRUE(HandleOverlayClick(ui, window, 450, 20));

    const auto boxes = headless::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, window);
    EXPECT_EQ(boxes[0].text, u"Tempo is currently controlled by external MIDI Clock.");
    EXPECT_EQ(boxes[0].caption, u"Set Tempo");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Information);
    EXPECT_EQ(sequencer.panel.tempoBpm, 133.0);
}

// The press uses the box's top left corner, which counts as inside. Opening must both clear
// slotCardShown and get the window repainted; the counts are lower bounds, so further repaints do
// no harm.
TEST_F(OverlayTest, CardsOpensAndClosesTheMenuAndOpeningTakesTheRestingCardOut) {
    ui.cardInsertion.slotCardShown = true;
    const PixelRect cards = TopBarLayout(1618).cards;

    EXPECT_TRUE(HandleOverlayClick(ui, window, cards.left, cards.top));
    EXPECT_TRUE(ui.cardMenuOpen);
    EXPECT_FALSE(ui.cardInsertion.slotCardShown);
    EXPECT_GE(headless::WholeClientInvalidations(window), 1);
    EXPECT_GE(headless::PaintNowCount(window), 1);

    // Opening has just cleared the flag, so it is set again to show that the closing press does
    // not clear it too.
    ui.cardInsertion.slotCardShown = true;  // closing leaves the slot alone
    EXPECT_TRUE(HandleOverlayClick(ui, window, cards.left, cards.top));
    EXPECT_FALSE(ui.cardMenuOpen);
    EXPECT_TRUE(ui.cardInsertion.slotCardShown);
}

// One Escape does one thing: while the menu is open the key is used up by closing it, and the
// window is destroyed only by an Escape that finds the menu closed.
TEST_F(OverlayTest, EscapeClosesTheOpenMenuFirstAndEndsTheProgramNext) {
    ui.cardMenuOpen = true;
    EXPECT_TRUE(Key(platform::kKeyEscape, false));
    EXPECT_FALSE(ui.cardMenuOpen);
    EXPECT_FALSE(headless::WasDestroyed(window));

    EXPECT_TRUE(Key(platform::kKeyEscape, false));
    EXPECT_TRUE(headless::WasDestroyed(window));
}

TEST_F(OverlayTest, ATempoChangeAndACardsSettingsRepaintTheTempoBoxOfTheCurrentWidth) {
    headless::SetClientSize(window, {1000, 700});
    // Comes after the resize, so that repaints caused by the new size are not counted with those
    // of the two calls below.
    headless::ClearWindowRecords(window);
    const PixelRect box = GrowRect(TopBarLayout(1000).tempo, 2);

    SetTempoBpm(sequencer, window, 90.0);
    PunchCard card;
    card.present = true;
    card.settings.hasSettings = true;
    ApplyCardSettings(sequencer, window, card);

    const auto rects = headless::InvalidatedRects(window);
    // Counts instead of searching, since one match would not show that both the tempo change and
    // the card's settings asked for the repaint.
    EXPECT_EQ(std::count(rects.begin(), rects.end(), box), 2);
}

// Pixels are 0xAARRGGBB. The channels are returned as signed int so that a difference such as
// green - red can go negative; unsigned, 170 - 200 would wrap to a huge value and pass a "greater
// than" test.
int Red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return static_cast<int>(p & 0xFF); }

// Pixels of a label: bright, nearly opaque, inside the box.
struct LabelInk {
    // The counts are not exclusive. A pure green pixel (0, 255, 0) adds to green and to paleGreen,
    // so a test should read the count that fits the label it looks at.
    int yellow = 0, green = 0, grey = 0, paleGreen = 0;
};

// Leaves out two pixels along each side, which keeps the border out of the counts: a 78 by 28 box
// is scanned as 74 by 24. The thresholds are high, so glyph edges blended into the dark fill
// mostly drop out as well.
LabelInk InkIn(const platform::Image* image, const PixelRect& r) {
    LabelInk ink;
    for (int y = r.top + 2; y < r.bottom - 2; ++y) {
        for (int x = r.left + 2; x < r.right - 2; ++x) {
            const uint32_t p = platform::ReadPixel(image, x, y);
            const int red = Red(p), green = Green(p), blue = Blue(p);
            if (red > 200 && green > 200 && blue < 60) ++ink.yellow;
            if (green > 200 && red < 60 && blue < 60) ++ink.green;
            if (red > 170 && green > 170 && blue > 170) ++ink.grey;
            if (green > 170 && green - red > 60 && green - blue > 40) ++ink.paleGreen;
        }
    }
    return ink;
}

// After all states off and all on, each state is lit alone, so a label that followed another
// label's state would fail in one of the rows.
TEST_F(OverlayTest, LabelsTakeTheColoursOfTheirStates) {
    struct Case {
        const char* what;
        bool externalClock;
        bool reverb;
        bool midiOpen;
    } const cases[] = {{"own clock, reverb off, no MIDI device", false, false, false},
                       {"external clock, reverb on, a MIDI device open", true, true, true},
                       {"reverb on alone", false, true, false},
                       {"a MIDI device open alone", false, false, true},
                       {"external clock alone", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transport.source = c.externalClock ? StepSource::midiClock : StepSource::internalTempo;
        machine.midi.midiPort.open = c.midiOpen;
        machine.sound.audioEngine.SetReverbEnabled(c.reverb);
        // A new black canvas for each row, so that no ink of the row before is counted.
        platform::CanvasPtr canvas = platform::CreateCanvas(1618, 60);
        platform::ClearCanvas(canvas.get(), 0xFF000000u);
        DrawTopBar(ui, canvas.get(), window);
        const platform::Image* image = platform::CanvasImage(canvas.get());
        const TopBarRects bar = TopBarLayout(1618);

        const LabelInk tempo = InkIn(image, bar.tempo);
        // Comparing two truth values checks both directions: yellow must be there with the own
        // clock and must be missing with the external one.
        EXPECT_EQ(tempo.yellow > 20, !c.externalClock);
        EXPECT_EQ(tempo.green > 20, c.externalClock);
        const LabelInk effects = InkIn(image, bar.effects);
        EXPECT_EQ(effects.paleGreen > 20, c.reverb);
        EXPECT_EQ(effects.grey > 20, !c.reverb);
        const LabelInk midi = InkIn(image, bar.midi);
        EXPECT_EQ(midi.paleGreen > 20, c.midiOpen);
        EXPECT_EQ(midi.grey > 20, !c.midiOpen);
        for (const PixelRect& r : {bar.info, bar.cards}) EXPECT_GT(InkIn(image, r).grey, 20);
        // The boxes are filled translucent dark grey over the black, with a light border.
        const uint32_t fill = platform::ReadPixel(image, bar.info.left + 3, bar.info.top + 3);
        EXPECT_NEAR(Red(fill), 9, 2);
        EXPECT_NEAR(Blue(fill), 12, 2);
        // Half way down the left edge: the box is 28 high, so 14 rows below its top is clear of
        // the corners.
        EXPECT_NEAR(Red(platform::ReadPixel(image, bar.info.left, bar.info.top + 14)), 126, 3);  // the border over the fill
    }
    // The flag was set by hand without opening a device, so it is put back whichever row comes
    // last.
    machine.midi.midiPort.open = false;
}

// A host's panel: EFFECTS, MIDI and the card menu's TITLE have no window there, so not a
// pixel of them is drawn and a press where they stand opens nothing; the rest still is.
TEST_F(OverlayTest, InAHostsPanelEffectsMidiAndTitleAreNeitherDrawnNorTaken) {
    ui.toolWindowsOffered = false;
    machine.midi.midiPort.open = true;  // the states that light their labels, too
    machine.sound.audioEngine.SetReverbEnabled(true);
    platform::CanvasPtr canvas = platform::CreateCanvas(1618, 60);
    platform::ClearCanvas(canvas.get(), 0xFF000000u);
    DrawTopBar(ui, canvas.get(), window);
    const platform::Image* image = platform::CanvasImage(canvas.get());
    const TopBarRects bar = TopBarLayout(1618);
    for (const PixelRect& r : {bar.effects, bar.midi}) {
        // Goes two pixels past the box on each side, so a stray border would be found too. ASSERT
        // stops at the first wrong pixel instead of reporting up to 82 * 32 = 2624 of them for
        // each box.
        for (int y = r.top - 2; y < r.bottom + 2; ++y) {
            for (int x = r.left - 2; x < r.right + 2; ++x) {
                ASSERT_EQ(platform::ReadPixel(image, x, y), 0xFF000000u) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(InkIn(image, bar.tempo).yellow, 20);
    for (const PixelRect& r : {bar.info, bar.cards}) EXPECT_GT(InkIn(image, r).grey, 20);

    const auto middle = [](const PixelRect& r) { return std::pair{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    for (const PixelRect& r : {bar.effects, bar.midi}) {
        const auto [x, y] = middle(r);
        // False hands the press on to the panel, as if no button stood there. The null checks
        // after the loop show that no window was made on the way either.
        EXPECT_FALSE(HandleOverlayClick(ui, window, x, y));
    }
    EXPECT_EQ(ui.effectsTool, nullptr);
    EXPECT_EQ(ui.midiDeviceWindow, nullptr);
    const auto [cx, cy] = middle(bar.cards);
    EXPECT_TRUE(HandleOverlayClick(ui, window, cx, cy));
    ASSERT_TRUE(ui.cardMenuOpen);

    // The menu: where TITLE stands, its panel's plain fill; a press there asks nothing.
    const platform::PixelSize client = platform::ClientSize(window);
    const CardMenuRects menu = Menu();
    // The pass with windows offered is the control: it proves that TITLE does leave pixels unlike
    // the fill, so that finding none in the second pass means something. The order matters,
    // because the press on TITLE below relies on the flag being left false.
    for (const bool offered : {true, false}) {
        ui.toolWindowsOffered = offered;
        platform::CanvasPtr menuCanvas = platform::CreateCanvas(client.width, client.height);
        platform::ClearCanvas(menuCanvas.get(), 0xFF000000u);
        DrawCardMenu(ui, menuCanvas.get(), window);
        const platform::Image* picture = platform::CanvasImage(menuCanvas.get());
        // Taken just outside TITLE's top left corner, so the reference is the menu's own fill as
        // drawn in this pass and no colour needs to be written here.
        const uint32_t fill = platform::ReadPixel(picture, menu.title.left - 3, menu.title.top - 3);
        int plain = 0, all = 0;
        for (int y = menu.title.top; y < menu.title.bottom; ++y) {
            // The inner loop's step also counts each pixel into all, so plain == all means that
            // not one pixel differs from the fill.
            for (int x = menu.title.left; x < menu.title.right; ++x, ++all) plain += platform::ReadPixel(picture, x, y) == fill;
        }
        EXPECT_EQ(plain == all, !offered) << plain << " of " << all;
    }
    const auto [tx, ty] = middle(menu.title);
    EXPECT_TRUE(HandleCardMenuClick(ui, window, tx, ty));  // inside the menu, so kept from the panel
    EXPECT_TRUE(headless::AskedPrompts().empty());
    EXPECT_TRUE(ui.cardMenuOpen);
    machine.midi.midiPort.open = false;
}

}  // namespace
}  // namespace quillmark::testing
