// The card sliding into the slot: when it starts, how far it has come by elapsed time, the
// columns it hands to the live pattern, and where it rests and is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "tests/drawing/PixelHelpers.h"
#include "tests/ui/OverlayFixture.h"
#include "ui/RendererOverlay.h"

namespace quillmark::testing {
namespace {

using namespace std::chrono_literals;
using platform::PixelRect;

// A card with holes in every column and settings of its own.
PunchCard GrooveCard() {
    PunchCard card;
    card.present = true;
    card.title = u"Groove";
    for (std::size_t step = 0; step < kCardStepCount; ++step) card.grid[step % kCardLineCount][step] = true;
    card.grid[5][0] = true;
    card.settings.hasSettings = true;
    card.settings.tempoNormalized = 0.5f;  // 140 BPM
    // Tempo and length both differ from the 120 BPM and 16 steps of a machine just started, so the
    // moment they are applied can be seen.
    card.settings.sequenceLength = 12;
    card.settings.lineVolumes = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    return card;
}

// Starts each test where LOAD finds the machine: the card menu open and a punched card selected in
// slot 2. Tests move the fake clock with `Advance` and then call `Tick`; the slide works out its
// place from the elapsed time, so the clock has to move before the tick.
class CardInsertionTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
        machine.cardBank.slots[2] = GrooveCard();
        machine.cardBank.selectedCard = 2;
        ui.cardMenuOpen = true;
    }

    // No slide and no card in the slot picture again, on the same clock.
    void FreshInsertion() {
        // The blank state replaces the clock along with the slide, so the fake one has to be set
        // again before the next start.
        ui.cardInsertion = {};
        SetInsertionClock(ui.cardInsertion, &FakeNow);
    }

    // Counts the columns copied so far, from 0 to 16; it is also the index of the first column
    // still waiting.
    int TransferredColumns() const { return ui.cardInsertion.transferredSteps; }
    // Worked out from the window's present size at each call, so it stays right after a zoom.
    PixelRect SlotFront() const {
        return ElementClientRect(window, FindElementRow("c_scheda_001"), 0);
    }
};

TEST_F(CardInsertionTest, LoadClosesTheMenuMutesAndStartsWhollyAboveTheWindow) {
    transport.livePattern[0][7] = true;
    StartCardInsertion(ui, window);

    EXPECT_FALSE(ui.cardMenuOpen);
    EXPECT_TRUE(ui.cardInsertion.insertionRunning);
    EXPECT_TRUE(ui.cardInsertion.moving);
    EXPECT_EQ(ui.cardInsertion.insertingCard, 2u);
    EXPECT_TRUE(transport.patternView);
    EXPECT_TRUE(machine.sound.audioEngine.IsMuted());
    EXPECT_EQ(transport.livePattern, Pattern{});
    const PixelRect card = SlotCardRect(ui.cardInsertion, platform::ClientSize(window));
    // The start lies the card's height plus 8 pixels above the window's top edge: a card 661 high
    // would start at -669. That keeps even its bottom edge out of sight.
    EXPECT_EQ(ui.cardInsertion.startY, -(card.bottom - card.top) - 8.0);
    EXPECT_LT(card.bottom, 0);
    EXPECT_EQ(ui.cardInsertion.targetY, SlotFront().bottom + 2.0);
    EXPECT_EQ(headless::TimerPeriod(window, kCardInsertionTimerId), 16u);
    EXPECT_GE(headless::WholeClientInvalidations(window), 1);
    const auto rects = headless::InvalidatedRects(window);
    const PixelRect patternSwitch = GrowRect(ElementClientRect(window, FindVisibleElementRow("sw_008"), 0), 2);
    // Starting the slide turns the pattern view on, so its switch is marked for repaint, and
    // exactly once.
    EXPECT_EQ(std::count(rects.begin(), rects.end(), patternSwitch), 1);

    // Nothing cancels or restarts a running slide.
    Advance(300ms);
    Tick();
    const double y = ui.cardInsertion.currentY;
    machine.cardBank.selectedCard = 2;
    StartCardInsertion(ui, window);
    // The clock has not moved since `y` was read, so a slide started afresh would show here as a
    // jump back to the start position.
    EXPECT_EQ(ui.cardInsertion.currentY, y);
}

TEST_F(CardInsertionTest, WithPatternViewAlreadyOnItsSwitchIsLeftAlone) {
    // With the view on beforehand the slide changes nothing about the switch, so its rectangle
    // must not be among those marked.
    transport.patternView = true;
    StartCardInsertion(ui, window);
    const auto rects = headless::InvalidatedRects(window);
    const PixelRect patternSwitch = GrowRect(ElementClientRect(window, FindVisibleElementRow("sw_008"), 0), 2);
    EXPECT_EQ(std::count(rects.begin(), rects.end(), patternSwitch), 0);
    EXPECT_TRUE(transport.patternView);
}

TEST_F(CardInsertionTest, TheSlideEndsOneAndAThirdSecondsAfterLoadWhateverTheTickRate) {
    for (const auto period : {5ms, 16ms, 40ms, 250ms}) {
        SCOPED_TRACE(period.count());
        // A resting card and its finished slide are cleared between rounds, so every tick period
        // starts from the same state.
        FreshInsertion();
        const auto start = fakeNow;
        StartCardInsertion(ui, window);
        // The 5 second limit turns a slide that never ends into a failed check instead of a test
        // that hangs.
        while (ui.cardInsertion.insertionRunning && fakeNow - start < 5s) {
            Advance(period);
            Tick();
        }
        const double ended = std::chrono::duration<double>(fakeNow - start).count();
        // The slide ends on the first tick at or after its full time, hence less than one period
        // late. Every 40 ms that is the tick at 1360 ms; every 250 ms it is the one at 1500 ms, as
        // 1250 ms is still too early.
        EXPECT_GE(ended, kCardInsertionSeconds);
        EXPECT_LT(ended, kCardInsertionSeconds + std::chrono::duration<double>(period).count());
        // Exact equality is meant: a late tick must leave the card on its target and not beyond
        // it.
        EXPECT_EQ(ui.cardInsertion.currentY, ui.cardInsertion.targetY);
        EXPECT_TRUE(ui.cardInsertion.slotCardShown);
        EXPECT_EQ(ui.cardInsertion.slotCardIndex, 2u);
        EXPECT_EQ(headless::TimerPeriod(window, kCardInsertionTimerId), std::nullopt);
        for (std::size_t line = 0; line < kCardLineCount; ++line) {
            for (std::size_t step = 0; step < kCardStepCount; ++step) {
                // In the later rounds the live pattern is still full from the round before, so
                // this also relies on the new start emptying it.
                EXPECT_EQ(transport.livePattern[line][step], machine.cardBank.slots[2].grid[line][step]);
            }
        }
    }
}

TEST_F(CardInsertionTest, ColumnsArriveSlowlyThenFastThenSlowlyAndNotAheadOfTheCard) {
    StartCardInsertion(ui, window);
    // Smoothstep: a tenth of the time covers under 3 % of the way, half the time half of it.
    struct Point {
        std::chrono::milliseconds at;
        // The count is 16 x (3t² - 2t³) rounded down, t being the part of 1350 ms gone by. At 405
        // ms t is 0.3, giving 16 x 0.216 = 3.456, so 3 columns; at 1349 ms the result is just
        // under 16, so 15.
        int columns;
    } const points[] = {{135ms, 0}, {405ms, 3}, {675ms, 8}, {945ms, 12}, {1215ms, 15}, {1349ms, 15}};
    auto start = fakeNow;
    for (const Point& p : points) {
        // Set from the start instead of advanced, so each point stands for its own elapsed time
        // whatever the points before it were.
        fakeNow = start + p.at;
        Tick();
        EXPECT_EQ(TransferredColumns(), p.columns) << p.at.count();
        // Starts at the first column not yet counted: no step there may be lit before the card has
        // brought it.
        for (int step = p.columns; step < kPatternSteps; ++step) {
            for (int line = 0; line < kPatternLines; ++line) EXPECT_FALSE(transport.livePattern[line][step]);
        }
        EXPECT_TRUE(ui.cardInsertion.insertionRunning);
        EXPECT_TRUE(transport.patternView);
    }
    EXPECT_EQ(sequencer.panel.tempoBpm, 120.0) << "the settings wait for the card to come to rest";
    // One millisecond after the last point the slide is complete: the sixteenth column and the
    // settings arrive in the same tick.
    fakeNow = start + 1350ms;
    Tick();
    EXPECT_EQ(TransferredColumns(), 16);
    EXPECT_DOUBLE_EQ(sequencer.panel.tempoBpm, 140.0);
    EXPECT_EQ(transport.sequenceLength, 12u);
    EXPECT_TRUE(transport.patternView) << "stays on until the musician switches it off";
}

TEST_F(CardInsertionTest, ACardWithoutSettingsBringsOnlyItsPattern) {
    machine.cardBank.slots[2].settings = {};
    // Values that neither the start state nor the card would give, so a tempo or length written by
    // the slide could not pass unnoticed.
    sequencer.panel.tempoBpm = 100.0;
    transport.sequenceLength = 9;
    StartCardInsertion(ui, window);
    // One tick well past the end has to do all the work: every column is copied at once and the
    // slide finishes.
    Advance(2s);
    Tick();
    EXPECT_FALSE(ui.cardInsertion.insertionRunning);
    EXPECT_TRUE(transport.livePattern[5][0]);
    EXPECT_EQ(sequencer.panel.tempoBpm, 100.0);
    EXPECT_EQ(transport.sequenceLength, 9u);
}

TEST_F(CardInsertionTest, EjectTakesOnlyThePictureOutAndRepaintsTheSlot) {
    StartCardInsertion(ui, window);
    Advance(2s);
    Tick();
    // The slide has marked rectangles of its own, and the counts below are for the ejection alone.
    headless::ClearWindowRecords(window);
    const Pattern loaded = transport.livePattern;

    EjectSlotCard(ui, window);
    EXPECT_FALSE(ui.cardInsertion.slotCardShown);
    // The loaded pattern belongs to the machine by now; taking the card out must not clear it.
    EXPECT_EQ(transport.livePattern, loaded);
    const auto rects = headless::InvalidatedRects(window);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], SlotArea(platform::ClientSize(window)));

    EjectSlotCard(ui, window);  // nothing left to take out
    // The count stays at 1 because the second ejection adds no rectangle.
    EXPECT_EQ(headless::InvalidatedRects(window).size(), 1u);

    // Editing a step on the panel takes the resting card out as well.
    ui.cardInsertion.slotCardShown = true;
    const PixelRect key = ElementClientRect(window, FindVisibleElementRow("bottone_001"), 0);
    // Two pixels inside the key's corner, so the press lands on the key and not on its edge.
    Press(key.left + 2, key.top + 2);
    EXPECT_FALSE(ui.cardInsertion.slotCardShown);
}

TEST_F(CardInsertionTest, AZoomDuringTheSlideKeepsTheCardOnItsWayIntoTheNewSlot) {
    StartCardInsertion(ui, window);
    Advance(675ms);
    Tick();
    headless::DeliverEvent(window, platform::WheelEvent{-platform::kWheelNotch, {false, true}, 400, 400});
    const platform::PixelSize client = platform::ClientSize(window);
    // If the wheel had not changed the window's size, the checks after this would pass without
    // testing a zoom.
    ASSERT_NE(client, (platform::PixelSize{1618, 1040}));
    Advance(100ms);
    Tick();
    const PixelRect area = SlotArea(client);
    const PixelRect card = SlotCardRect(ui.cardInsertion, client);
    // Both rectangles are for the new size, so a card still placed by the old slot's measures
    // would stick out at a side.
    EXPECT_GE(card.left, area.left);
    EXPECT_LE(card.right, area.right);
    EXPECT_LT(card.top, area.bottom);

    Advance(1s);
    Tick();
    // The target has to be worked out again for the new size: `SlotFront` here measures the zoomed
    // window, not the one the slide began in.
    EXPECT_EQ(ui.cardInsertion.targetY, SlotFront().bottom + 2.0);
    EXPECT_EQ(ui.cardInsertion.currentY, ui.cardInsertion.targetY);
}

// Pixels of a canvas that anything was drawn on.
int InkedPixels(const platform::Image* image, const PixelRect& r) {
    int inked = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        // The top byte of a pixel is its alpha, so anything but fully transparent counts, black
        // included. The rectangle's right and bottom edges are left out of the count.
        for (int x = r.left; x < r.right; ++x) inked += (platform::ReadPixel(image, x, y) >> 24) != 0;
    }
    return inked;
}

TEST_F(CardInsertionTest, TheCardPictureShowsItsHolesOnlyWhereTheGridHasThem) {
    const PixelRect rect{0, 0, 230, 661};
    platform::CanvasPtr blank = platform::CreateCanvas(230, 661);
    platform::CanvasPtr punched = platform::CreateCanvas(230, 661);
    machine.cardBank.slots[3] = GrooveCard();
    // The slot keeps the card's title but loses its holes, then gets the single one whose place is
    // worked out below.
    machine.cardBank.slots[3].grid = {};
    machine.cardBank.slots[3].grid[0][0] = true;  // line 0 (left column), step 0 (bottom row)
    DrawCardImage(ui, blank.get(), rect, 4);  // an empty slot: the blank card with its title
    DrawCardImage(ui, punched.get(), rect, 3);

    const platform::Image* a = platform::CanvasImage(blank.get());
    const platform::Image* b = platform::CanvasImage(punched.get());
    // 95 % of 230 x 661 in whole numbers, 144428 pixels; the rest leaves room for transparent
    // places at the edges.
    EXPECT_GT(InkedPixels(a, rect), 230 * 661 * 95 / 100) << "the picture fills the rectangle";
    const double sx = 230.0 / 1149.0, sy = 661.0 / 3304.0;
    // The hole's place scaled from card units to this picture: 456 x 230 / 1149 gives 91 across
    // and 3078 x 661 / 3304 gives 616 down, both rounded to the nearest pixel.
    const int hx = static_cast<int>(456 * sx + 0.5), hy = static_cast<int>(3078 * sy + 0.5);
    int differing = 0, differingElsewhere = 0;
    for (int y = 0; y < 661; ++y) {
        for (int x = 0; x < 230; ++x) {
            if (y < 60) continue;  // the titles differ
            const bool nearHole = std::abs(x - hx) <= 8 && std::abs(y - hy) <= 8;
            // The conditional picks which counter goes up: a difference within 8 pixels of the
            // hole's centre is expected, one elsewhere is not.
            if (platform::ReadPixel(a, x, y) != platform::ReadPixel(b, x, y)) ++(nearHole ? differing : differingElsewhere);
        }
    }
    EXPECT_GT(differing, 10);
    EXPECT_EQ(differingElsewhere, 0);
}

// The step keys whose repaint rectangles were marked, by line and step.
std::set<std::pair<int, int>> RepaintedKeys(platform::WindowHandle window) {
    const auto rects = headless::InvalidatedRects(window);
    std::set<std::pair<int, int>> keys;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (!LayoutTable[row].visible || !IsStepKey(row)) continue;
        // Must be grown by the same 2 pixels as the repaint itself, because the search is for an
        // equal rectangle. A larger one that merely covers the key does not count.
        const PixelRect key = GrowRect(ElementClientRect(window, row, 0), 2);
        if (std::find(rects.begin(), rects.end(), key) == rects.end()) continue;
        const StepKeyPlace place = StepKeyPosition(LayoutTable[row].name);
        keys.insert({place.line, place.step});
    }
    return keys;
}

TEST_F(CardInsertionTest, LoadRepaintsEveryStepKeyAndEachArrivingColumnItsPunchedKeys) {
    transport.livePattern[3][9] = true;  // lit now, gone once the pattern is emptied
    StartCardInsertion(ui, window);
    std::set<std::pair<int, int>> all;
    for (int line = 0; line < kPatternLines; ++line) {
        for (int step = 0; step < kPatternSteps; ++step) all.insert({line, step});
    }
    EXPECT_EQ(RepaintedKeys(window), all) << "the 96 keys go dark at LOAD";

    // Each tick repaints the keys of the columns just copied, where the card has a hole.
    const auto start = fakeNow;
    struct Stage {
        std::chrono::milliseconds at;
        std::set<std::pair<int, int>> keys;
    } const stages[] = {
        {135ms, {}},                                   // no column yet
        {405ms, {{0, 0}, {5, 0}, {1, 1}, {2, 2}}},     // columns 0..2
        {675ms, {{3, 3}, {4, 4}, {5, 5}, {0, 6}, {1, 7}}},  // columns 3..7
        {1350ms, {{2, 8}, {3, 9}, {4, 10}, {5, 11}, {0, 12}, {1, 13}, {2, 14}, {3, 15}}},  // the rest
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.at.count());
        // Without clearing, every stage would still hold the keys of the stages before it.
        headless::ClearWindowRecords(window);
        fakeNow = start + stage.at;
        Tick();
        // Keys without a hole in an arriving column are already dark since LOAD, so marking them
        // would be a needless repaint and fails here.
        EXPECT_EQ(RepaintedKeys(window), stage.keys);
    }
    EXPECT_FALSE(ui.cardInsertion.insertionRunning);
}

// The box of a card picture's pixels that differ from another drawing of the same size.
InkBox Difference(const platform::Image* a, const platform::Image* b, const PixelRect& r) {
    InkBox box;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (platform::ReadPixel(a, x, y) == platform::ReadPixel(b, x, y)) continue;
            // All four edges are pixels inside the box, unlike the right and bottom of a
            // `PixelRect`, so a width or height taken from it needs 1 added.
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

TEST_F(CardInsertionTest, LinesRunLeftToRightAndStepsUpFromTheBottomOfTheCard) {
    // A card picture 230 x 661: 0.2002 pixels per unit across, 0.2001 down.
    const PixelRect rect{0, 0, 230, 661};
    // The same card and title as the punched drawings, in the same slot, so the hole is all that
    // can differ between the pictures.
    PunchCard blank = GrooveCard();
    blank.grid = {};
    machine.cardBank.slots[3] = blank;
    platform::CanvasPtr unpunched = platform::CreateCanvas(230, 661);
    DrawCardImage(ui, unpunched.get(), rect, 3);

    // Hole centres at 456 + 107 x line units across and 3078 - 154 x step units down.
    struct Hole {
        int line, step;
        double x, y;
    } const holes[] = {
        {0, 0, 91.3, 616.0},   {5, 0, 198.4, 616.0},  {0, 15, 91.3, 153.7},
        {5, 15, 198.4, 153.7}, {2, 9, 134.1, 338.5},  {4, 3, 176.9, 523.5},
    };
    for (const Hole& h : holes) {
        SCOPED_TRACE(::testing::Message() << "line " << h.line << ", step " << h.step);
        machine.cardBank.slots[3].grid = {};
        machine.cardBank.slots[3].grid[static_cast<std::size_t>(h.line)][static_cast<std::size_t>(h.step)] = true;
        platform::CanvasPtr punched = platform::CreateCanvas(230, 661);
        DrawCardImage(ui, punched.get(), rect, 3);
        const InkBox hole = Difference(platform::CanvasImage(unpunched.get()), platform::CanvasImage(punched.get()), rect);
        ASSERT_FALSE(hole.Empty());
        // The 1 makes up for the inclusive edge: pixels 86 to 96 have their middle at (86 + 96 +
        // 1) / 2 = 91.5.
        EXPECT_NEAR((hole.left + hole.right + 1) / 2.0, h.x, 2.0);
        EXPECT_NEAR((hole.top + hole.bottom + 1) / 2.0, h.y, 2.0);
        EXPECT_LE(hole.right - hole.left + 1, 12) << "one hole of 11 x 11";
        EXPECT_LE(hole.bottom - hole.top + 1, 12) << "one hole of 11 x 11";
    }
}

TEST_F(CardInsertionTest, TheCardPictureCarriesItsTitleInRedCentredAcrossItsTop) {
    // 230 x 661: a title box from x 16 to 214, y 7 to 41, letters of 19.25 px.
    const PixelRect rect{0, 0, 230, 661};
    // Every call fills slot 3 afresh and draws on a new canvas, so two results differ by their
    // titles alone.
    const auto draw = [&](std::u16string title) {
        machine.cardBank.slots[3] = GrooveCard();
        machine.cardBank.slots[3].title = std::move(title);
        platform::CanvasPtr canvas = platform::CreateCanvas(230, 661);
        DrawCardImage(ui, canvas.get(), rect, 3);
        return canvas;
    };
    // A blank title prints nothing: the bare card with its holes.
    const platform::CanvasPtr bare = draw(u" ");
    struct Case {
        std::u16string title;
        int minWidth, maxWidth;
    } const cases[] = {
        {u"GO", 15, 40},
        {u"Groove", 50, 90},
        {u"A title far too long for the card", 170, 199},  // cut short with an ellipsis
    };
    for (const Case& c : cases) {
        // Copies each 16-bit character into a narrow one, which keeps the text readable because
        // these titles are plain ASCII.
        SCOPED_TRACE(std::string(c.title.begin(), c.title.end()));
        const platform::CanvasPtr titled = draw(c.title);
        const platform::Image* image = platform::CanvasImage(titled.get());
        const InkBox title = Difference(platform::CanvasImage(bare.get()), image, rect);
        ASSERT_FALSE(title.Empty()) << "the title is printed";
        int red = 0;
        for (int y = title.top; y <= title.bottom; ++y) {
            for (int x = title.left; x <= title.right; ++x) {
                const uint32_t p = platform::ReadPixel(image, x, y);
                // Only strongly red pixels count; the softened edges of the letters are blends
                // with the card, so the check asks for some red and not for all of the title's
                // box.
                red += Red(p) > 170 && Green(p) < 60 && Blue(p) < 60;
            }
        }
        EXPECT_GT(red, 20) << "in red";
        EXPECT_GE(title.top, 7);
        EXPECT_LE(title.bottom, 41);
        EXPECT_GE(title.left, 16);
        EXPECT_LE(title.right, 214);
        // The middle of the 230 pixel wide card. The vertical one, 24, is the middle of the title
        // box from 7 to 41.
        EXPECT_NEAR((title.left + title.right + 1) / 2.0, 115.0, 3.0);
        EXPECT_NEAR((title.top + title.bottom + 1) / 2.0, 24.0, 5.0);
        const int width = title.right - title.left + 1;
        EXPECT_GE(width, c.minWidth);
        // For the long title the limit of 199 is the whole box, 16 to 214 with both ends counted.
        EXPECT_LE(width, c.maxWidth);
    }
}

TEST_F(CardInsertionTest, TheSlotCardCoversTheOpenMenu) {
    StartCardInsertion(ui, window);
    Advance(2s);
    Tick();
    ASSERT_TRUE(ui.cardInsertion.slotCardShown);
    // Each picture gets its own canvas with the same grey ground, so pixels of different drawings
    // can be compared directly, translucent ones included.
    const auto draw = [&](auto how) {
        platform::CanvasPtr canvas = platform::CreateCanvas(1618, 1040);
        platform::ClearCanvas(canvas.get(), 0xFF808080u);
        how(canvas.get());
        return canvas;
    };
    const platform::CanvasPtr slotAlone = draw([&](platform::Canvas* c) { DrawSlotCard(ui, c, window); });
    platform::CanvasPtr slotOnBlack = platform::CreateCanvas(1618, 1040);
    platform::ClearCanvas(slotOnBlack.get(), 0xFF000000u);
    // The slot drawn a second time over another ground: a pixel equal on grey and on black lets
    // nothing through and is therefore opaque.
    DrawSlotCard(ui, slotOnBlack.get(), window);
    ui.cardMenuOpen = true;  // as if opened without taking the card out
    const platform::CanvasPtr overlay =
        draw([&](platform::Canvas* c) { DrawOverlay(ui, c, window, {0, 0, 1618, 1040}); });
    const platform::CanvasPtr menuAlone = draw([&](platform::Canvas* c) { DrawCardMenu(ui, c, window); });

    // Where the card or the slot front is opaque over the menu's panel (the same over grey as
    // over black), the overlay shows them.
    const PixelRect panel = Menu().panel;
    const platform::Image* slot = platform::CanvasImage(slotAlone.get());
    const platform::Image* black = platform::CanvasImage(slotOnBlack.get());
    const platform::Image* all = platform::CanvasImage(overlay.get());
    const platform::Image* menu = platform::CanvasImage(menuAlone.get());
    int compared = 0, menuOnTop = 0;
    for (int y = panel.top; y < panel.bottom; ++y) {
        for (int x = panel.left; x < panel.right; ++x) {
            const uint32_t card = platform::ReadPixel(slot, x, y);
            // Leaves out pixels where the ground shows through, and those where card and menu have
            // the same colour, since there the overlay could not tell which one lies on top.
            if (card != platform::ReadPixel(black, x, y) || card == platform::ReadPixel(menu, x, y)) continue;
            ++compared;
            menuOnTop += platform::ReadPixel(all, x, y) != card;
        }
    }
    // Makes sure enough pixels were left to compare; with none, the zero below would say nothing.
    EXPECT_GT(compared, 2000);
    EXPECT_EQ(menuOnTop, 0);
}

TEST_F(CardInsertionTest, TheSlotCardIsDrawnOnlyInsideTheSlotAreaAndBehindTheSlotFront) {
    StartCardInsertion(ui, window);
    // Half the time puts the card half of its way, so part of it has come into the slot area while
    // the rest must be cut off.
    Advance(675ms);
    Tick();
    platform::CanvasPtr canvas = platform::CreateCanvas(1618, 1040);
    DrawSlotCard(ui, canvas.get(), window);
    const platform::Image* image = platform::CanvasImage(canvas.get());
    const PixelRect area = SlotArea({1618, 1040});
    const PixelRect front = SlotFront();
    EXPECT_GT(InkedPixels(image, area), 1000);
    int outside = 0;
    for (int y = 0; y < 1040; ++y) {
        for (int x = 0; x < 1618; ++x) {
            // The slot front may reach beyond the slot area, so its own rectangle is allowed ink
            // too.
            if (RectContains(area, x, y) || RectContains(front, x, y)) continue;
            outside += (platform::ReadPixel(image, x, y) >> 24) != 0;
        }
    }
    EXPECT_EQ(outside, 0);
    // The slot front covers the card where they meet.
    platform::CanvasPtr frontOnly = platform::CreateCanvas(1618, 1040);
    ui.cardInsertion.currentY = -5000.0;  // the card far above, out of the slot area
    DrawSlotCard(ui, frontOnly.get(), window);
    const platform::Image* f = platform::CanvasImage(frontOnly.get());
    int opaqueFront = 0, coveredWrongly = 0;
    for (int y = front.top; y < front.bottom; ++y) {
        for (int x = front.left; x < front.right; ++x) {
            const uint32_t p = platform::ReadPixel(f, x, y);
            // Where the front is not fully opaque the card may show through, so only solid pixels
            // must be the same with and without the card.
            if ((p >> 24) != 255) continue;
            ++opaqueFront;
            coveredWrongly += platform::ReadPixel(image, x, y) != p;
        }
    }
    EXPECT_GT(opaqueFront, 1000);
    EXPECT_EQ(coveredWrongly, 0);

    // With no slide and no resting card nothing is drawn at all, the slot front included.
    FreshInsertion();
    platform::CanvasPtr empty = platform::CreateCanvas(1618, 1040);
    DrawSlotCard(ui, empty.get(), window);
    EXPECT_EQ(InkedPixels(platform::CanvasImage(empty.get()), {0, 0, 1618, 1040}), 0);
}

}  // namespace
}  // namespace quillmark::testing
