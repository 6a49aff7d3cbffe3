/*
 * Runs the three overlay painters in turn over a frame that covers only the paint rectangle.
 */
#include "ui/RendererOverlay.h"

#include "ui/CardInsertion.h"
#include "ui/CardMenu.h"
#include "ui/TopBar.h"

namespace quillmark {

void DrawOverlay(UiPart& ui, platform::Canvas* frame, platform::WindowHandle window,
                 const platform::PixelRect& paintRect) {
    // Everything below is laid out in client pixels.
    platform::SaveState(frame);
    // With paintRect starting at (100, 40), client point (120, 50) lands on frame pixel (20, 10).
    platform::Translate(frame, -paintRect.left, -paintRect.top);
    DrawTopBar(ui, frame, window);
    DrawCardMenu(ui, frame, window);
    DrawSlotCard(ui, frame, window);
    platform::RestoreState(frame);
}

}  // namespace quillmark
