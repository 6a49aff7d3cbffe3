/*
 * Turns presses on the step keys and the clearing buttons into edits of the live pattern, and
 * keeps track of which button is held down. Each press first ends any older hold and captures the
 * mouse, then records its own marker, which the release clears again. Every edit also ejects the
 * slot card, since the pattern has moved away from it.
 */
#include "sequencer/StepKeys.h"

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

namespace {

void EjectSlotCard(SequencerPart& sequencer, platform::WindowHandle window) {
    if (sequencer.slotCardEjector) sequencer.slotCardEjector(window);
}

// A hold still on means its release was lost (the capture broke): end it before the next.
void Hold(SequencerPart& sequencer, platform::WindowHandle window) {
    ReleaseHeldButtons(sequencer.held, window);
    platform::CaptureMouse(window);
}

}  // namespace

bool ToggleStepKeyHole(SequencerPart& sequencer, platform::WindowHandle window, int row) {
    // The range is checked before the row indexes the layout table; a refused row changes nothing
    // and ejects no card.
    if (row < 0 || row >= kLayoutRowCount) return false;
    const StepKeyPlace place = StepKeyPosition(LayoutTable[row].name);
    if (!place.valid) return false;
    // The pattern no longer matches the card shown in the slot.
    EjectSlotCard(sequencer, window);
    bool& hole = sequencer.transport.livePattern[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.step)];
    hole = !hole;
    return true;
}

void PressStepKey(SequencerPart& sequencer, platform::WindowHandle window, int row) {
    // The hole is toggled first, so a row that is no valid step key neither captures the mouse nor
    // ends another button's hold.
    if (!ToggleStepKeyHole(sequencer, window, row)) return;
    Hold(sequencer, window);
    // Set after Hold, which clears all three markers.
    sequencer.held.heldStepKey = row;
    InvalidateElement(window, row, 0, true);
}

void PressClearAll(SequencerPart& sequencer, platform::WindowHandle window, int row) {
    Hold(sequencer, window);
    sequencer.held.clearAllHeld = true;
    InvalidateElement(window, row, 0, false);
    EjectSlotCard(sequencer, window);
    // Deferred, so the keys are drawn after the clearing, unlit.
    RedrawPunchedKeys(sequencer.transport, window);
    // The clearing must follow the redraw request, which picks out only keys that are still
    // punched; cleared first, the pattern would select none and their lit pictures would stay.
    sequencer.transport.livePattern = {};
    platform::PaintWindowNow(window);
}

void PressLineClear(SequencerPart& sequencer, platform::WindowHandle window, int row) {
    const int32_t line = LineClearIndex(row);
    if (line < 0 || line >= kPatternLines) return;
    Hold(sequencer, window);
    sequencer.held.heldLineClear = row;
    InvalidateElement(window, row, 0, false);
    EjectSlotCard(sequencer, window);
    // Requested while the line still has its holes, for the same reason as in PressClearAll.
    RedrawLineKeys(sequencer.transport, window, line);
    sequencer.transport.livePattern[static_cast<std::size_t>(line)] = {};
    platform::PaintWindowNow(window);
}

bool ReleaseHeldButtons(HeldButtons& held, platform::WindowHandle window) {
    bool& clearAllHeld = held.clearAllHeld;
    int32_t& heldLineClear = held.heldLineClear;
    int32_t& heldStepKey = held.heldStepKey;
    // Taken before the markers are cleared below; a row of -1 means none is held.
    const bool anyHeld = clearAllHeld || heldLineClear >= 0 || heldStepKey >= 0;
    if (clearAllHeld) {
        clearAllHeld = false;
        InvalidateElement(window, FindVisibleElementRow("sw_018"), 0, true);
    }
    if (heldLineClear >= 0) {
        const int row = heldLineClear;
        // The marker is cleared ahead of the repaint, so the button is drawn released; the row is
        // copied first for that reason.
        heldLineClear = -1;
        InvalidateElement(window, row, 0, true);
    }
    if (heldStepKey >= 0) {
        const int row = heldStepKey;
        heldStepKey = -1;
        InvalidateElement(window, row, 0, true);
    }
    return anyHeld;
}

}  // namespace quillmark
