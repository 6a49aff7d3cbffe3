#pragma once
// The card picture, and the card sliding into the slot on the right of the panel: its holes
// reach the live pattern column by column as it passes, and the panel takes the card's
// settings when it comes to rest. GUI thread only; timer 3 drives it.

#include <chrono>
#include <cstddef>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark {

struct UiPart;

inline constexpr double kCardInsertionSeconds = 1.35;

// Positions on a card picture are in card units, 1149 across and 3304 down at any size.
inline constexpr double kCardUnitsWide = 1149.0;
inline constexpr double kCardUnitsHigh = 3304.0;
inline constexpr double kCardAspect = kCardUnitsWide / kCardUnitsHigh;

// Elapsed time is read from this clock; null is the steady clock. For tests.
using InsertionClock = std::chrono::steady_clock::time_point (*)();

// Made with no slide and no card in the slot picture.
struct CardInsertion {
    bool insertionRunning = false;
    bool moving = false;
    std::size_t insertingCard = 0;
    int transferredSteps = 0;
    double startY = 0.0;
    double targetY = 0.0;
    double currentY = 0.0;  // kept after the slide: a resting card is drawn here
    std::chrono::steady_clock::time_point startTime{};
    bool slotCardShown = false;
    std::size_t slotCardIndex = 0;
    platform::PixelSize laidOutFor;  // the client size startY and targetY were taken for
    InsertionClock clock = nullptr;
};

// The card, hole and slot-front pictures, decoded once per process after the drawing
// platform is up and shared by every machine. A picture that does not load is left out of
// what is drawn. Every machine's scaled copies of them (ReleaseStaticBackground) must go
// before they do.
// The card and the slot front are kept only as large as this screen ever shows them; the
// slot front is the panel's own picture of it (ElementImages), when that is loaded first.
void LoadCardPictures();
void ReleaseCardPictures();

// A picture as kept, with the part of it that stands for the whole element (a reduction's
// sides are rounded up). For tests.
struct KeptPicture {
    const platform::Image* picture = nullptr;
    platform::DrawRect whole;
};
KeptPicture KeptCardPicture();
KeptPicture KeptSlotFrontPicture();

void SetInsertionClock(CardInsertion& insertion, InsertionClock clock);

// Where the moving or resting card may be seen, for the client size.
platform::PixelRect SlotArea(platform::PixelSize client);
// The card's rectangle at its current height.
platform::PixelRect SlotCardRect(const CardInsertion& insertion, platform::PixelSize client);

// The picture of a slot of the UI's bank stretched into rect: title, and holes when it is
// present. Its pictures are scaled into the UI's control pictures.
void DrawCardImage(UiPart& ui, platform::Canvas* canvas, const platform::PixelRect& rect, std::size_t slot);
// The moving or resting card, clipped to the slot area, then the slot front over it.
void DrawSlotCard(UiPart& ui, platform::Canvas* canvas, platform::WindowHandle window);

// LOAD: for a present selected card while no slide runs, closes the menu, switches pattern
// view on (muted), empties the live pattern and starts the slide above the window.
void StartCardInsertion(UiPart& ui, platform::WindowHandle window);
// One tick of timer 3.
void CardInsertionTick(UiPart& ui, platform::WindowHandle window);

// Takes the resting card out of the slot picture; the pattern and the panel stay as they are.
void EjectSlotCard(UiPart& ui, platform::WindowHandle window);

// Marks every visible step key for the next paint.
void InvalidateStepKeys(platform::WindowHandle window);

}  // namespace quillmark
