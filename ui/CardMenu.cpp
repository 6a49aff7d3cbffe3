/*
 * Lays out and draws the punch-card menu over the window's client and answers the clicks on it.
 * Drawing and hit testing both compute their rectangles afresh from the client size through
 * CardMenuLayout, so they agree after a resize without any stored layout. What the menu shows
 * comes from the UI's open flag and the bank's selected card; a click changes these and then asks
 * for a repaint. Loading is handed to the card insertion, which closes the menu itself.
 */
#include "ui/CardMenu.h"

#include <cmath>
#include <string>

#include "cards/CardBank.h"
#include "cards/Utf8.h"
#include "panel/LayoutGeometry.h"
#include "platform/MessageBox.h"
#include "sequencer/CardSettingsTransfer.h"
#include "ui/CardInsertion.h"
#include "ui/Renderer.h"
#include "ui/TitleDialog.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

using platform::PixelRect;

// The top byte is the opacity: 0xBE lets about a quarter of the panel behind show through the
// shadow, and 0x96 fades the dimmed label further.
constexpr uint32_t kShadow = 0xBE000000u;
constexpr uint32_t kPanelFill = 0xFF5C6C6Eu;
constexpr uint32_t kPanelBorder = 0xFF232D2Fu;
constexpr uint32_t kCream = 0xFFF4E2B8u;
constexpr uint32_t kButtonFill = 0xDC2A2E32u;
constexpr uint32_t kButtonBorder = 0xDCA5A5A5u;
constexpr uint32_t kLabel = 0xFFF5F5F5u;
constexpr uint32_t kDimmedLabel = 0x96828282u;
constexpr uint32_t kCancelLabel = 0xFFEBEBEBu;

// The remainder keeps the index inside the bank: an index equal to the slot count gives slot 0.
const PunchCard& SelectedCard(const CardBank& bank) { return bank.slots[bank.selectedCard % kCardSlotCount]; }

// The card in memory takes the change either way; the user must know that its file was not
// written, or the rhythm is lost at the next start.
void ReportCardFile(platform::WindowHandle window, const CardFileOutcome& outcome) {
    if (!outcome.failed) return;
    // Text that does not convert from UTF-8 must not hide the failure: the name falls back to a
    // general phrase, and an empty reason drops its paragraph.
    const std::u16string name = Utf8ToUtf16(outcome.fileName).value_or(u"the card file");
    const std::u16string reason = Utf8ToUtf16(outcome.reason).value_or(u"");
    std::u16string text = u"The punch card could not be written to " + name + u".";
    if (!reason.empty()) text += u"\n\n" + reason + u".";
    platform::ShowMessageBox(window, text, u"Save Punch Card", platform::MessageBoxIcon::Error);
}

// The flag is up while the dialog runs, and HandleCardMenuClick swallows clicks meanwhile. The
// selection thus cannot be moved by the arrows before RetitleSelectedCard applies the answer to
// the selected card. A cancelled dialog changes nothing.
void RetitleFromDialog(UiPart& ui, platform::WindowHandle window) {
    const std::size_t slot = ui.cardBank.selectedCard % kCardSlotCount;
    ui.titleDialogOpen = true;
    const platform::TextPromptAnswer answer = ShowTitleDialog(window, DisplayTitle(ui.cardBank.slots[slot], slot));
    ui.titleDialogOpen = false;
    if (!answer.accepted) return;
    ReportCardFile(window, RetitleSelectedCard(ui.cardBank, answer.text));
}

void SaveFromMenu(UiPart& ui, platform::WindowHandle window) {
    ReportCardFile(window, SaveSelectedCard(ui.cardBank, ui.sequencer));
}

void DrawButton(platform::Canvas* canvas, const PixelRect& rect, std::u16string_view label, double sizePx,
                uint32_t argb) {
    DrawLabelledBox(canvas, rect, kButtonFill, kButtonBorder, label, sizePx, argb);
}

}  // namespace

// For a client of 1000 x 800 the panel is 720 x 688 at (140, 56). The card may take 504 x 576; the
// full height needs a width of only 200, so the card is 200 x 576 with its left edge at 400.
CardMenuRects CardMenuLayout(platform::PixelSize client) {
    const int32_t w = client.width;
    const int32_t h = client.height;
    const int32_t mw = static_cast<int32_t>(std::trunc(0.72 * w));
    const int32_t mh = static_cast<int32_t>(std::trunc(0.86 * h));
    const int32_t left = (w - mw) / 2;
    const int32_t top = (h - mh) / 2;
    const int32_t right = left + mw;
    const int32_t bottom = top + mh;
    const int32_t cy = top + mh / 2;
    // 296 is the row of three buttons, each 92 wide, with two gaps of 10.
    const int32_t bx = left + (mw - 296) / 2;

    // Keeps 108 pixels free on each side of the card, where the arrows reach 76 in from the
    // panel's edge. The 112 below is 48 above the card and 64 under it, which clears the button
    // row.
    const int32_t aw = mw - 216;
    const int32_t ah = mh - 112;
    int32_t cw = 0;
    int32_t ch = 0;
    // When the full height would make the card too wide, the width sets the size instead; either
    // way the proportions hold.
    if (static_cast<int32_t>(std::trunc(ah * kCardAspect)) > aw) {
        cw = aw;
        ch = static_cast<int32_t>(std::trunc(aw / kCardAspect));
    } else {
        ch = ah;
        cw = static_cast<int32_t>(std::trunc(ah * kCardAspect));
    }
    const int32_t cardLeft = left + (mw - cw) / 2;

    CardMenuRects r;
    r.panel = {left, top, right, bottom};
    r.titleBand = {left, top, right, top + 40};
    r.previous = {left + 22, cy - 27, left + 76, cy + 27};
    r.next = {right - 76, cy - 27, right - 22, cy + 27};
    r.card = {cardLeft, top + 48, cardLeft + cw, top + 48 + ch};
    r.title = {bx, bottom - 42, bx + 92, bottom - 12};
    r.save = {bx + 102, bottom - 42, bx + 194, bottom - 12};
    r.load = {bx + 204, bottom - 42, bx + 296, bottom - 12};
    r.cancel = {right - 104, top + 10, right - 16, top + 38};
    return r;
}

void DrawCardMenu(UiPart& ui, platform::Canvas* canvas, platform::WindowHandle window) {
    if (!ui.cardMenuOpen) return;
    const CardMenuRects r = CardMenuLayout(platform::ClientSize(window));
    const PunchCard& card = SelectedCard(ui.cardBank);

    // Drawn first and shifted by 6 pixels, so the panel leaves only a strip visible at the right
    // and bottom.
    platform::FillRect(canvas, ToDraw({r.panel.left + 6, r.panel.top + 6, r.panel.right + 6, r.panel.bottom + 6}),
                       kShadow);
    platform::FillRect(canvas, ToDraw(r.panel), kPanelFill);
    platform::StrokeRect(canvas, ToDraw(r.panel), 1.0, kPanelBorder);

    std::u16string title = DisplayTitle(card, ui.cardBank.selectedCard);
    if (!card.present) title += u" - EMPTY";
    DrawCenteredText(canvas, title, r.titleBand, 18.0, kCream);

    DrawCardImage(ui, canvas, r.card, ui.cardBank.selectedCard);

    DrawCenteredText(canvas, u"\u25C0", r.previous, 34.0, kCream);
    DrawCenteredText(canvas, u"\u25B6", r.next, 34.0, kCream);

    // The click handler tests the same condition; without it this spot is plain panel.
    if (ui.toolWindowsOffered) DrawButton(canvas, r.title, u"TITLE", 13.0, kLabel);
    DrawButton(canvas, r.save, u"SAVE", 14.0, kLabel);
    // Dimming is only a sign: the click still reaches StartCardInsertion, which returns at once
    // for an absent card.
    DrawButton(canvas, r.load, u"LOAD", 14.0, card.present ? kLabel : kDimmedLabel);
    DrawButton(canvas, r.cancel, u"CANCEL", 11.0, kCancelLabel);
}

// Returns whether the menu consumed the click. It does not look at cardMenuOpen, so it is meant to
// be asked only while the menu is open.
bool HandleCardMenuClick(UiPart& ui, platform::WindowHandle window, int32_t x, int32_t y) {
    if (ui.titleDialogOpen) return true;
    const CardMenuRects r = CardMenuLayout(platform::ClientSize(window));
    if (RectContains(r.previous, x, y)) {
        SelectPreviousCard(ui.cardBank);
        platform::InvalidateWindowRect(window, r.panel);
    } else if (RectContains(r.next, x, y)) {
        SelectNextCard(ui.cardBank);
        platform::InvalidateWindowRect(window, r.panel);
    } else if (ui.toolWindowsOffered && RectContains(r.title, x, y)) {
        RetitleFromDialog(ui, window);
        platform::InvalidateWindowRect(window, r.panel);
    } else if (RectContains(r.save, x, y)) {
        SaveFromMenu(ui, window);
        platform::InvalidateWindowRect(window, r.panel);
    } else if (RectContains(r.load, x, y)) {
        // Needs no repaint here, since a slide that starts repaints the whole client and one that
        // is refused changes nothing.
        StartCardInsertion(ui, window);
    } else if (RectContains(r.cancel, x, y)) {
        CloseCardMenu(ui, window);
    } else {
        // A click on bare panel is swallowed; one outside is reported as not handled, and the menu
        // stays open.
        return RectContains(r.panel, x, y);
    }
    return true;
}

void ToggleCardMenu(UiPart& ui, platform::WindowHandle window) {
    // Opening takes the resting card out of the slot before the repaint, so one paint shows both
    // changes. A slide under way is not stopped by this.
    if (!ui.cardMenuOpen) EjectSlotCard(ui, window);
    ui.cardMenuOpen = !ui.cardMenuOpen;
    platform::InvalidateWindowClient(window);
    platform::PaintWindowNow(window);
}

void CloseCardMenu(UiPart& ui, platform::WindowHandle window) {
    ui.cardMenuOpen = false;
    // The whole client, not just the panel, because the shadow reaches beyond the panel's
    // rectangle.
    platform::InvalidateWindowClient(window);
    platform::PaintWindowNow(window);
}

}  // namespace quillmark
