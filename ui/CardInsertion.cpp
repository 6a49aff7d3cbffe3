#include "ui/CardInsertion.h"

#include <algorithm>
#include <cmath>

#include "cards/CardBank.h"
#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutScale.h"
#include "panel/LayoutTable.h"
#include "panel/Scenery.h"
#include "sequencer/AppMessages.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/SequencerPart.h"
#include "ui/CardMenu.h"
#include "ui/Renderer.h"
#include "ui/RendererControlPictures.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

using platform::PixelRect;


constexpr uint32_t kTitleColour = 0xFFD21212u;

// The card and the slot front are kept only as large as this screen shows them (the
// scenery's rule, panel/Scenery.h), each with the part of it that stands for the whole.
struct CardPictures {
    SharedImage card;
    platform::DrawRect cardSource;
    platform::ImagePtr hole;
    SharedImage slotFront;
    platform::DrawRect slotFrontSource;
};
// Process-wide on purpose: decoded once, then only read, by every machine's windows.
CardPictures pictures;

std::chrono::steady_clock::time_point Now(const CardInsertion& insertion) {
    return insertion.clock != nullptr ? insertion.clock() : std::chrono::steady_clock::now();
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

// The largest the card is drawn, in the card menu or in the slot, in the largest window this
// screen allows.
platform::PixelSize LargestCardSize() {
    const PixelRect window = WindowSizeFor(kMaxLayoutScale, platform::ScreenSize());
    const platform::PixelSize client{window.right - window.left, window.bottom - window.top};
    const PixelRect menu = CardMenuLayout(client).card;
    const PixelRect slot = SlotCardRect(CardInsertion{}, client);
    return {std::max(menu.right - menu.left, slot.right - slot.left),
            std::max(menu.bottom - menu.top, slot.bottom - slot.top)};
}

// The part of `kept`, a reduction of a width x height picture by a power of two with its
// sides rounded up, that stands for the whole; all of it when it is no such reduction.
platform::DrawRect WholePart(const platform::Image* kept, int width, int height) {
    const int keptWidth = platform::ImageWidth(kept);
    const int keptHeight = platform::ImageHeight(kept);
    for (int f = 1; f <= width && f <= height; f *= 2) {
        if (keptWidth == (width + f - 1) / f && keptHeight == (height + f - 1) / f) {
            return {0.0, 0.0, static_cast<double>(width) / f, static_cast<double>(height) / f};
        }
    }
    return {0.0, 0.0, static_cast<double>(keptWidth), static_cast<double>(keptHeight)};
}

void RepaintSlotArea(platform::WindowHandle window) {
    platform::InvalidateWindowRect(window, SlotArea(platform::ClientSize(window)));
}

void CopyColumn(Transport& transport, platform::WindowHandle window, const PunchCard& card, int step) {
    for (int line = 0; line < kPatternLines; ++line) {
        transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] =
            card.grid[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)];
    }
    RedrawStepColumn(transport, window, static_cast<uint64_t>(step));
}

// Where the card starts (wholly above the window) and where it comes to rest.
void TakeEnds(CardInsertion& s, platform::WindowHandle window) {
    const platform::PixelSize client = platform::ClientSize(window);
    const PixelRect card = SlotCardRect(s, client);
    s.startY = -static_cast<double>(card.bottom - card.top) - 8.0;
    const int front = SlotFrontRow();
    s.targetY = front >= 0 ? ElementClientRect(window, front, 0).bottom + 2.0 : SlotArea(client).bottom;
    s.laidOutFor = client;
}

// After a zoom the card keeps its share of the way, in the slot of the new size.
void FollowClientSize(CardInsertion& s, platform::WindowHandle window) {
    if (platform::ClientSize(window) == s.laidOutFor) return;
    const double travel = s.targetY - s.startY;
    const double along = travel > 0.0 ? (s.currentY - s.startY) / travel : 1.0;
    TakeEnds(s, window);
    s.currentY = s.startY + (s.targetY - s.startY) * along;
}

}  // namespace

void LoadCardPictures() {
    SharedImage card = LoadEmbeddedImage("pounch.PNG");
    const int cardWidth = platform::ImageWidth(card.get());
    const int cardHeight = platform::ImageHeight(card.get());
    // Halved at most: a smaller picture would be too small for the drawing's own halving
    // before a strong downscale, and the card in the slot of a small window, drawn at under
    // half of it, would come out softer than from the full picture.
    const platform::PixelSize shown = LargestCardSize();
    pictures.card = ReduceToCover(std::move(card), std::max(shown.width, cardWidth / 2),
                                  std::max(shown.height, cardHeight / 2));
    pictures.cardSource = WholePart(pictures.card.get(), cardWidth, cardHeight);
    pictures.hole = LoadEmbeddedImage("hole.PNG");
    // The slot front is scenery the card passes behind: the panel's own reduced picture of it
    // serves, drawn from the same part as the static background draws it.
    const int front = SlotFrontRow();
    pictures.slotFront = nullptr;
    if (front >= 0 && static_cast<std::size_t>(front) < ElementImages.size()) {
        pictures.slotFront = ElementImages[static_cast<std::size_t>(front)].normal;
    }
    if (pictures.slotFront == nullptr && front >= 0) {
        const platform::PixelSize size = LargestScenerySize(front);
        pictures.slotFront = ReduceToCover(LoadEmbeddedImage("c_scheda.PNG"), size.width, size.height);
    }
    pictures.slotFrontSource = ScenerySource(front, pictures.slotFront.get());
}

// Every machine's scaled copies are known by these pictures, so they go first
// (ReleaseStaticBackground).
void ReleaseCardPictures() { pictures = {}; }

KeptPicture KeptCardPicture() { return {pictures.card.get(), pictures.cardSource}; }
KeptPicture KeptSlotFrontPicture() { return {pictures.slotFront.get(), pictures.slotFrontSource}; }

void SetInsertionClock(CardInsertion& insertion, InsertionClock clock) { insertion.clock = clock; }

// Fixed shares of the client: 1618 by 1040 gives left 1270, right 1529 and bottom 946.
PixelRect SlotArea(platform::PixelSize client) {
    return {Trunc(0.785 * client.width), 0, Trunc(0.945 * client.width), Trunc(0.91 * client.height)};
}

PixelRect SlotCardRect(const CardInsertion& insertion, platform::PixelSize client) {
    const PixelRect area = SlotArea(client);
    const int32_t areaWidth = area.right - area.left;
    const int32_t cw = Trunc(0.58 * areaWidth);
    const int32_t left = area.left + (areaWidth - cw) / 2;
    const int32_t top = Trunc(insertion.currentY);
    return {left, top, left + cw, top + Trunc(cw / kCardAspect)};
}

void DrawCardImage(UiPart& ui, platform::Canvas* canvas, const PixelRect& rect, std::size_t slot) {
    if (pictures.card == nullptr || slot >= kCardSlotCount) return;
    const PunchCard& card = ui.cardBank.slots[slot];
    ControlPictures& scaled = ui.renderer.controlPictures;
    // Scaled once per size: the card is drawn at every tick of a slide.
    platform::DrawImage(
        canvas,
        ScaledControlPicture(scaled, pictures.card.get(), pictures.cardSource, rect.right - rect.left,
                             rect.bottom - rect.top),
        ToDraw(rect));

    const double width = rect.right - rect.left;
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

    if (pictures.hole == nullptr || !card.present) return;
    const int32_t hw = Trunc(56 * sx + 0.5);
    const int32_t hh = Trunc(56 * sy + 0.5);
    for (int line = 0; line < kPatternLines; ++line) {
        for (int step = 0; step < kPatternSteps; ++step) {
            if (!card.grid[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)]) continue;
            const int32_t x = rect.left + Trunc((456 + 107 * line) * sx + 0.5) - hw / 2;
            const int32_t y = rect.top + Trunc((3078 - 154 * step) * sy + 0.5) - hh / 2;
            platform::DrawImage(canvas, ScaledControlPicture(scaled, pictures.hole.get(), hw, hh),
                                {static_cast<double>(x), static_cast<double>(y), static_cast<double>(hw),
                                 static_cast<double>(hh)});
        }
    }
}

void DrawSlotCard(UiPart& ui, platform::Canvas* canvas, platform::WindowHandle window) {
    CardInsertion& s = ui.cardInsertion;
    if (!s.insertionRunning && !s.slotCardShown) return;
    FollowClientSize(s, window);
    const platform::PixelSize client = platform::ClientSize(window);
    platform::SaveState(canvas);
    platform::ClipToRect(canvas, ToDraw(SlotArea(client)));
    DrawCardImage(ui, canvas, SlotCardRect(s, client), s.insertionRunning ? s.insertingCard : s.slotCardIndex);
    platform::RestoreState(canvas);

    const int front = SlotFrontRow();
    if (pictures.slotFront != nullptr && front >= 0) {
        const PixelRect r = ElementClientRect(window, front, 0);
        const platform::Image* picture =
            ScaledControlPicture(ui.renderer.controlPictures, pictures.slotFront.get(), pictures.slotFrontSource,
                                 r.right - r.left, r.bottom - r.top);
        platform::DrawImage(canvas, picture, ToDraw(r));
    }
}

void StartCardInsertion(UiPart& ui, platform::WindowHandle window) {
    CardInsertion& s = ui.cardInsertion;
    const CardBank& bank = ui.cardBank;
    Transport& transport = ui.sequencer.transport;
    if (bank.selectedCard >= kCardSlotCount || !bank.slots[bank.selectedCard].present || s.insertionRunning) {
        return;
    }
    s.insertingCard = bank.selectedCard;
    ui.cardMenuOpen = false;
    s.insertionRunning = true;
    s.slotCardShown = false;

    if (!transport.patternView) {
        transport.patternView = true;
        InvalidateElement(window, FindVisibleElementRow("sw_008"), 0, false);
    }
    // The card loads silently, as the pattern switch would have it.
    ui.sound.audioEngine.SetMuted(true);
    ui.sound.audioEngine.RequestStopAll();
    InvalidateStepKeys(window);

    s.transferredSteps = 0;
    transport.livePattern = {};

    TakeEnds(s, window);
    s.currentY = s.startY;
    s.startTime = Now(s);
    s.moving = true;

    platform::SetWindowTimer(window, kCardInsertionTimerId, kCardInsertionPeriodMs);
    platform::InvalidateWindowClient(window);
    platform::PaintWindowNow(window);
}

void CardInsertionTick(UiPart& ui, platform::WindowHandle window) {
    CardInsertion& s = ui.cardInsertion;
    if (!s.insertionRunning) return;
    FollowClientSize(s, window);
    if (s.moving) {
        const double elapsed = std::chrono::duration<double>(Now(s) - s.startTime).count();
        const double t = std::clamp(elapsed / kCardInsertionSeconds, 0.0, 1.0);
        s.currentY = s.startY + (s.targetY - s.startY) * t * t * (3.0 - 2.0 * t);
        if (t >= 1.0) s.moving = false;
    }
    const double travel = s.targetY - s.startY;
    const double p = travel > 0.0 ? std::clamp((s.currentY - s.startY) / travel, 0.0, 1.0) : 1.0;
    const int n = s.moving ? static_cast<int>(std::trunc(16.0 * p)) : kPatternSteps;

    const PunchCard& card = ui.cardBank.slots[s.insertingCard];
    for (; s.transferredSteps < n; ++s.transferredSteps) {
        CopyColumn(ui.sequencer.transport, window, card, s.transferredSteps);
    }

    RepaintSlotArea(window);
    platform::PaintWindowNow(window);
    if (s.moving) return;

    platform::KillWindowTimer(window, kCardInsertionTimerId);
    s.slotCardIndex = s.insertingCard;
    s.insertionRunning = false;
    s.slotCardShown = true;
    ApplyCardSettings(ui.sequencer, window, card);
}

void EjectSlotCard(UiPart& ui, platform::WindowHandle window) {
    if (!ui.cardInsertion.slotCardShown) return;
    ui.cardInsertion.slotCardShown = false;
    RepaintSlotArea(window);
}

void InvalidateStepKeys(platform::WindowHandle window) {
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (LayoutTable[row].visible && IsStepKey(row)) InvalidateElement(window, row, 0, false);
    }
}

}  // namespace quillmark
