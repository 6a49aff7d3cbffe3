/*
 * Edits the live pattern on presses of step keys and clear buttons, and keeps track of the button
 * held. A press first ends any earlier hold and captures the mouse, then sets its own marker and
 * invalidates its picture; ReleaseHeldButtons undoes the marker. Each edit also calls the slot
 * card ejector if one is set.
 */
#include "sequencer/StepKeys.h"

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/StepPlayback.h"

namespace quillmark {

namespace {

SlotCardEjector slotCardEjector = nullptr;

void EjectSlotCard(platform::WindowHandle window) {
    if (slotCardEjector != nullptr) slotCardEjector(window);
}

// A hold still on means its release was lost (the capture broke): end it before the next.
void Hold(platform::WindowHandle window) {
    ReleaseHeldButtons(window);
    platform::CaptureMouse(window);
}

}  // namespace

bool ToggleStepKeyHole(platform::WindowHandle window, int row) {
    if (row < 0 || row >= kLayoutRowCount) return false;
    const StepKeyPlace place = StepKeyPosition(LayoutTable[row].name);
    if (!place.valid) return false;
    // The pattern no longer matches the card shown in the slot.
    EjectSlotCard(window);
    bool& hole = livePattern[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.step)];
    hole = !hole;
    return true;
}

void PressStepKey(platform::WindowHandle window, int row) {
    // A row without a valid step number stops here, with no hold and no capture.
    if (!ToggleStepKeyHole(window, row)) return;
    Hold(window);
    // Set after Hold, which clears the markers of all three kinds.
    heldStepKey = row;
    InvalidateElement(window, row, 0, true);
}

void PressClearAll(platform::WindowHandle window, int row) {
    Hold(window);
    clearAllHeld = true;
    InvalidateElement(window, row, 0, false);
    EjectSlotCard(window);
    // Deferred, so the keys are drawn after the clearing, unlit.
    RedrawPunchedKeys(window);
    // Must follow RedrawPunchedKeys: that call picks out the punched keys, and in an emptied
    // pattern it would find none, leaving the old keys on screen.
    livePattern = {};
    platform::PaintWindowNow(window);
}

void PressLineClear(platform::WindowHandle window, int row) {
    const int32_t line = LineClearIndex(row);
    // Checked before the hold, so a row with no pattern line changes nothing.
    if (line < 0 || line >= kPatternLines) return;
    Hold(window);
    heldLineClear = row;
    InvalidateElement(window, row, 0, false);
    EjectSlotCard(window);
    // Needs the line's holes still in place to know which keys to redraw.
    RedrawLineKeys(window, line);
    livePattern[static_cast<std::size_t>(line)] = {};
    platform::PaintWindowNow(window);
}

bool ReleaseHeldButtons(platform::WindowHandle window) {
    // Taken before the markers are cleared below.
    const bool held = clearAllHeld || heldLineClear >= 0 || heldStepKey >= 0;
    if (clearAllHeld) {
        // Cleared before the repaint, which would otherwise still show the button lit.
        clearAllHeld = false;
        InvalidateElement(window, FindVisibleElementRow("sw_018"), 0, true);
    }
    if (heldLineClear >= 0) {
        const int row = heldLineClear;
        heldLineClear = -1;
        InvalidateElement(window, row, 0, true);
    }
    if (heldStepKey >= 0) {
        const int row = heldStepKey;
        heldStepKey = -1;
        InvalidateElement(window, row, 0, true);
    }
    return held;
}

void SetSlotCardEjector(SlotCardEjector eject) { slotCardEjector = eject; }

}  // namespace quillmark
