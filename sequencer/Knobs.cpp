/*
 * Turns a vertical drag or a wheel turn into a knob value from 0 to 1 and makes it take effect.
 * KnobGrab records the starting point, KnobDrag computes each value from it, and KnobRelease ends
 * the drag; the wheel adds to the current value instead. Both ways end in ApplyKnobValue, which
 * passes the value on as a tempo or a master gain. KnobDrag needs both the dragged row and the
 * knob's own dragging flag, so clearing either one stops it.
 */
#include "sequencer/Knobs.h"

#include <algorithm>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/Faders.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/Tempo.h"

namespace quillmark {

namespace {

bool IsTempoKnob(int row) { return IsKnob(row) && EqualsIgnoringCase(LayoutTable[row].name, "rotary_002"); }

void RepaintDraggedKnob(ControlDrag& controlDrag, platform::WindowHandle window, int row) {
    const uint64_t now = ControlClockNow(controlDrag);
    // With the last repaint at 100 ms, a move at 107 is skipped and one at 108 is painted. A
    // skipped picture is not lost: the value is already stored, and KnobRelease repaints in any
    // case.
    if (controlDrag.knobRepainted && now - controlDrag.lastKnobRepaint < kKnobRepaintIntervalMs) return;
    controlDrag.lastKnobRepaint = now;
    controlDrag.knobRepainted = true;
    InvalidateElement(window, row, 0, true);
}

}  // namespace

KnobState* KnobForRow(PanelState& panel, int row) {
    if (!IsKnob(row)) return nullptr;
    return IsTempoKnob(row) ? &panel.tempoKnob : &panel.volumeKnob;
}

void ApplyKnobValue(SequencerPart& sequencer, platform::WindowHandle window, int row, double value) {
    if (IsTempoKnob(row)) {
        ChangeTempo(sequencer, window, TempoForKnob(value));
    } else if (IsKnob(row)) {
        // Once power-off is pending the gain stays 0, so neither the mouse nor a MIDI glide can
        // bring the sound back through this knob.
        sequencer.sound.audioEngine.SetMasterVolume(sequencer.powerOffPending ? 0.0f : MasterGainForKnob(value));
    }
}

bool KnobGrab(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y) {
    const int row = HitTestElement(window, x, y, IsKnob);
    if (row < 0) return false;
    // A press that arrives while a drag is still on (its release was lost) ends that drag.
    KnobRelease(sequencer, window);
    FaderRelease(sequencer.controlDrag);
    // Cannot be null: the hit test accepted the row with IsKnob, the same test KnobForRow makes.
    KnobState& knob = *KnobForRow(sequencer.panel, row);
    knob.dragStartY = y;
    knob.dragStartValue = knob.value;
    knob.dragging = true;
    sequencer.controlDrag.knobDragRow = row;
    platform::CaptureMouse(window);
    return true;
}

void KnobDrag(SequencerPart& sequencer, platform::WindowHandle window, int32_t y) {
    const int row = sequencer.controlDrag.knobDragRow;
    KnobState* knob = KnobForRow(sequencer.panel, row);
    if (knob == nullptr || !knob->dragging) return;
    // From 0.4, 42 pixels up give 0.5, or 0.425 with Shift. The rate applies to the whole travel
    // since the grab, not just to the last move.
    const double pixels = platform::CurrentKeyModifiers().shift ? kKnobFineDragPixels : kKnobDragPixels;
    const double moved = static_cast<double>(knob->dragStartY) - static_cast<double>(y);
    const double value = std::clamp(knob->dragStartValue + moved / pixels, 0.0, 1.0);
    if (value == knob->value) return;
    knob->value = value;
    ApplyKnobValue(sequencer, window, row, value);
    RepaintDraggedKnob(sequencer.controlDrag, window, row);
}

void KnobRelease(SequencerPart& sequencer, platform::WindowHandle window) {
    const int row = sequencer.controlDrag.knobDragRow;
    if (row < 0) return;
    if (KnobState* knob = KnobForRow(sequencer.panel, row)) {
        knob->dragging = false;
        InvalidateElement(window, row, 0, true);
    }
    sequencer.controlDrag.knobDragRow = -1;
}

bool KnobWheel(SequencerPart& sequencer, platform::WindowHandle window, int32_t wheelDelta, uint32_t keyFlags,
               int32_t screenX, int32_t screenY) {
    // The window is borderless: its client area starts at its outer corner.
    const platform::PixelRect outer = platform::WindowScreenRect(window);
    const int row = HitTestElement(window, screenX - outer.left, screenY - outer.top, IsKnob);
    if (row < 0) return false;
    // The wheel is over a knob, so the event counts as handled though nothing turns; the same
    // holds below for a knob already at its end.
    if (wheelDelta == 0) return true;
    KnobState& knob = *KnobForRow(sequencer.panel, row);
    const double step = (keyFlags & kWheelShiftFlag) != 0 ? kKnobFineWheelStep : kKnobWheelStep;
    // One notch up from 0.4 gives 0.425; a device that reports half a notch gives 0.4125.
    const double value = std::clamp(knob.value + static_cast<double>(wheelDelta) / kWheelNotch * step, 0.0, 1.0);
    if (value == knob.value) return true;
    knob.value = value;
    // A drag in progress keeps the start value of its grab, because KnobDrag measures from it.
    if (!knob.dragging) knob.dragStartValue = value;
    ApplyKnobValue(sequencer, window, row, value);
    InvalidateElement(window, row, 0, true);
    return true;
}

}  // namespace quillmark
