/*
 * Slides a punch card into the panel's slot and loads its pattern column by column on the way.
 * StartCardInsertion clears the live pattern and starts a window timer; each CardInsertionTick
 * derives the position from elapsed time, copies the columns now due and repaints, and the last
 * tick stops the timer and applies the card's settings. DrawSlotCard paints the moving or resting
 * card from the same cardInsertion state. LoadCardPictures has to run before a card can be drawn.
 */
#include "ui/CardInsertion.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioEngine.h"
#include "cards/CardBank.h"
#include "panel/AssetDirectory.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/AppMessages.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/StepPlayback.h"
#include "ui/CardMenu.h"
#include "ui/Renderer.h"
#include "ui/RendererControlPictures.h"

namespace quillmark {

CardInsertion cardInsertion;

namespace {

using platform::PixelRect;


constexpr uint32_t kTitleColour = 0xFFD21212u;

struct CardPictures {
    platform::ImagePtr card;
    platform::ImagePtr hole;
    platform::ImagePtr slotFront;
};
CardPictures pictures;

// Null means the steady clock; SetInsertionClock can put another source of time in its place.
InsertionClock insertionClock = nullptr;

std::chrono::steady_clock::time_point Now() {
    return insertionClock != nullptr ? insertionClock() : std::chrono::steady_clock::now();
}

int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// The element the slot front is drawn over: the first whose normal picture is the slot
// front, visible or not.
int SlotFrontRow() {
    // The table is searched once and the row kept for later calls. It is -1 when no element
    // matches, which callers must test before using it as an index.
    static const int row = [] {
        for (int r = 0; r < kLayoutRowCount; ++r) {
            if (EqualsIgnoringCase(LayoutTable[r].imageOff, "c_scheda.PNG")) return r;
        }
        return -1;
    }();
    return row;
}

void RepaintSlotArea(platform::WindowHandle window) {
    platform::InvalidateWindowRect(window, SlotArea(platform::ClientSize(window)));
}

void CopyColumn(platform::WindowHandle window, const PunchCard& card, int step) {
    for (int line = 0; line < kPatternLines; ++line) {
        livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] =
            card.grid[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)];
    }
    RedrawStepColumn(window, static_cast<uint64_t>(step));
}

// Where the card starts (wholly above the window) and where it comes to rest.
void TakeEnds(platform::WindowHandle window) {
    // Only the card's height is taken from SlotCardRect, so the old currentY does not matter here.
    // Without a slot front element the card's top goes to the bottom of the slot area.
    CardInsertion& s = cardInsertion;
    const platform::PixelSize client = platform::ClientSize(window);
    const PixelRect card = SlotCardRect(client);
    s.startY = -static_cast<double>(card.bottom - card.top) - 8.0;
    const int front = SlotFrontRow();
    s.targetY = front >= 0 ? ElementClientRect(window, front, 0).bottom + 2.0 : SlotArea(client).bottom;
    s.laidOutFor = client;
}

// After a zoom the card keeps its share of the way, in the slot of the new size.
void FollowClientSize(platform::WindowHandle window) {
    // With ends -308 and 92 and the card at -108, it is 200 / 400 = 0.5 of the way; new ends of
    // -608 and 192 then put it at -208.
    CardInsertion& s = cardInsertion;
    if (platform::ClientSize(window) == s.laidOutFor) return;
    const double travel = s.targetY - s.startY;
    const double along = travel > 0.0 ? (s.currentY - s.startY) / travel : 1.0;
    TakeEnds(window);
    s.currentY = s.startY + (s.targetY - s.startY) * along;
}

}  // namespace

void ResetCardInsertion() { cardInsertion = {}; }

void LoadCardPictures() {
    pictures.card = LoadEmbeddedImage("pounch.PNG");
    pictures.hole = LoadEmbeddedImage("hole.PNG");
    pictures.slotFront = LoadEmbeddedImage("c_scheda.PNG");
}

void ReleaseCardPictures() {
    ReleaseControlPictures();  // the scaled copies are known by these pictures
    pictures = {};
}

void SetInsertionClock(InsertionClock clock) { insertionClock = clock; }

// Fixed shares of the client: 1618 by 1040 gives left 1270, right 1529 and bottom 946.
PixelRect SlotArea(platform::PixelSize client) {
    return {Trunc(0.785 * client.width), 0, Trunc(0.945 * client.width), Trunc(0.91 * client.height)};
}

// The top comes from cardInsertion.currentY, so the result moves during a slide. For a client 1618
// wide the area is 259 wide, the card 150, and its left edge 1270 + 109 / 2 = 1324.
PixelRect SlotCardRect(platform::PixelSize client) {
    const PixelRect area = SlotArea(client);
    const int32_t areaWidth = area.right - area.left;
    const int32_t cw = Trunc(0.58 * areaWidth);
    const int32_t left = area.left + (areaWidth - cw) / 2;
    const int32_t top = Trunc(cardInsertion.currentY);
    return {left, top, left + cw, top + Trunc(cw / kCardAspect)};
}

void DrawCardImage(platform::Canvas* canvas, const PixelRect& rect, std::size_t slot) {
    if (pictures.card == nullptr || slot >= kCardSlotCount) return;
    const PunchCard& card = cardBank.slots[slot];
    // Scaled once per size: the card is drawn at every tick of a slide.
    platform::DrawImage(canvas, ScaledControlPicture(pictures.card.get(), rect.right - rect.left, rect.bottom - rect.top),
                        ToDraw(rect));

    const double width = rect.right - rect.left;
    // Pixels per card unit in each direction; the title and hole positions below are given in card
    // units.
    const double sx = width / kCardUnitsWide;
    const double sy = (rect.bottom - rect.top) / kCardUnitsHigh;

    platform::TextStyle style;
    style.family = "Consolas,monospace";  // a monospace face where Consolas is not installed
    style.weight = 700;
    style.pixelSize = 0.075 * width + 2.0;
    style.argb = kTitleColour;
    style.align = platform::TextAlign::centre;
    style.centreVertically = true;
    style.flow = platform::TextFlow::singleLineEllipsis;
    const int32_t inset = Trunc(0.07 * width);
    const PixelRect titleBox{rect.left + inset, rect.top + Trunc(38 * sy), rect.right - inset,
                             rect.top + Trunc(205 * sy)};
    platform::DrawTextInBox(canvas, DisplayTitle(card, slot), ToDraw(titleBox), style);

    // An empty slot still shows the card and its title, but no holes.
    if (pictures.hole == nullptr || !card.present) return;
    const int32_t hw = Trunc(56 * sx + 0.5);
    const int32_t hh = Trunc(56 * sy + 0.5);
    for (int line = 0; line < kPatternLines; ++line) {
        for (int step = 0; step < kPatternSteps; ++step) {
            if (!card.grid[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)]) continue;
            // Lines run to the right and steps run upwards: step 0 is centred at 3078 units and
            // step 15 at 768. Adding 0.5 before truncating rounds to the nearest pixel, and half
            // the hole's size moves from its centre to its corner.
            const int32_t x = rect.left + Trunc((456 + 107 * line) * sx + 0.5) - hw / 2;
            const int32_t y = rect.top + Trunc((3078 - 154 * step) * sy + 0.5) - hh / 2;
            platform::DrawImage(canvas, ScaledControlPicture(pictures.hole.get(), hw, hh),
                                {static_cast<double>(x), static_cast<double>(y), static_cast<double>(hw),
                                 static_cast<double>(hh)});
        }
    }
}

void DrawSlotCard(platform::Canvas* canvas, platform::WindowHandle window) {
    CardInsertion& s = cardInsertion;
    if (!s.insertionRunning && !s.slotCardShown) return;
    // Has to precede SlotCardRect, which reads the position this may change.
    FollowClientSize(window);
    const platform::PixelSize client = platform::ClientSize(window);
    platform::SaveState(canvas);
    platform::ClipToRect(canvas, ToDraw(SlotArea(client)));
    DrawCardImage(canvas, SlotCardRect(client), s.insertionRunning ? s.insertingCard : s.slotCardIndex);
    platform::RestoreState(canvas);

    // Drawn after the card and outside its clip, so the card passes behind the slot front.
    const int front = SlotFrontRow();
    if (pictures.slotFront != nullptr && front >= 0) {
        const PixelRect r = ElementClientRect(window, front, 0);
        platform::DrawImage(canvas, ScaledControlPicture(pictures.slotFront.get(), r.right - r.left, r.bottom - r.top),
                            ToDraw(r));
    }
}

void StartCardInsertion(platform::WindowHandle window) {
    CardInsertion& s = cardInsertion;
    // An empty slot, a selection out of range or a slide already under way leaves everything as it
    // is.
    if (cardBank.selectedCard >= kCardSlotCount || !cardBank.slots[cardBank.selectedCard].present ||
        s.insertionRunning) {
        return;
    }
    // Copied, so choosing another card during the slide does not change the one being loaded.
    s.insertingCard = cardBank.selectedCard;
    cardMenuOpen = false;
    s.insertionRunning = true;
    s.slotCardShown = false;

    if (!patternView) {
        patternView = true;
        InvalidateElement(window, FindVisibleElementRow("sw_008"), 0, false);
    }
    // The card loads silently, as the pattern switch would have it.
    audioEngine.SetMuted(true);
    audioEngine.RequestStopAll();
    InvalidateStepKeys(window);

    // The pattern starts empty and the count at zero, so the ticks fill it from step 0.
    s.transferredSteps = 0;
    livePattern = {};

    // Sets startY, which the next line needs to place the card above the window.
    TakeEnds(window);
    s.currentY = s.startY;
    s.startTime = Now();
    s.moving = true;

    platform::SetWindowTimer(window, kCardInsertionTimerId, kCardInsertionPeriodMs);
    platform::InvalidateWindowClient(window);
    platform::PaintWindowNow(window);
}

void CardInsertionTick(platform::WindowHandle window) {
    CardInsertion& s = cardInsertion;
    if (!s.insertionRunning) return;
    FollowClientSize(window);
    if (s.moving) {
        const double elapsed = std::chrono::duration<double>(Now() - s.startTime).count();
        const double t = std::clamp(elapsed / kCardInsertionSeconds, 0.0, 1.0);
        // Eases in and out: t = 0.25 gives 0.0625 * 2.5 = 0.156 of the way, t = 0.5 gives half.
        s.currentY = s.startY + (s.targetY - s.startY) * t * t * (3.0 - 2.0 * t);
        if (t >= 1.0) s.moving = false;
    }
    const double travel = s.targetY - s.startY;
    const double p = travel > 0.0 ? std::clamp((s.currentY - s.startY) / travel, 0.0, 1.0) : 1.0;
    // Columns follow the card's position, not the time: 0.156 of the way gives trunc(2.5) = 2.
    // Once the slide ends the full count is used, so rounding cannot leave out the last column.
    const int n = s.moving ? static_cast<int>(std::trunc(16.0 * p)) : kPatternSteps;

    const PunchCard& card = cardBank.slots[s.insertingCard];
    // Catches up after a late tick: going from 2 to 5 copies steps 2, 3 and 4, each once.
    for (; s.transferredSteps < n; ++s.transferredSteps) CopyColumn(window, card, s.transferredSteps);

    RepaintSlotArea(window);
    platform::PaintWindowNow(window);
    if (s.moving) return;

    // Reached once per slide, after the whole pattern has been copied; the settings are applied
    // with the card already marked as resting in the slot.
    platform::KillWindowTimer(window, kCardInsertionTimerId);
    s.slotCardIndex = s.insertingCard;
    s.insertionRunning = false;
    s.slotCardShown = true;
    ApplyCardSettings(window, card);
}

// Takes away only the picture; the pattern stays loaded. During a slide slotCardShown is false, so
// nothing happens.
void EjectSlotCard(platform::WindowHandle window) {
    if (!cardInsertion.slotCardShown) return;
    cardInsertion.slotCardShown = false;
    RepaintSlotArea(window);
}

void InvalidateStepKeys(platform::WindowHandle window) {
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (LayoutTable[row].visible && IsStepKey(row)) InvalidateElement(window, row, 0, false);
    }
}

}  // namespace quillmark
