#pragma once
// The mouse drag of a knob or a fader in progress. At most one control is dragged at a time;
// the left-button release ends it. GUI thread only.

#include <cstdint>

namespace quillmark {

// Milliseconds of a monotonic clock, used to throttle the knob repaints of a drag.
using MillisecondClock = uint64_t (*)();

// Made with nothing dragged and no knob repaint remembered.
struct ControlDrag {
    int32_t knobDragRow = -1;           // row of the knob being dragged, -1 for none
    int32_t faderDragRow = -1;          // row of the fader being dragged, -1 for none
    int32_t faderDragStartX = 0;        // design pixels: mouse x at the grab
    int32_t faderDragStartOffset = 0;   // design pixels: the fader's offset at the grab
    uint64_t lastKnobRepaint = 0;       // milliseconds of the control clock
    bool knobRepainted = false;         // lastKnobRepaint holds a repaint
    MillisecondClock clock = nullptr;   // null: the steady clock
};

uint64_t ControlClockNow(const ControlDrag& drag);
// Replaces the clock (tests step it by hand); null puts the steady clock back.
void SetControlClock(ControlDrag& drag, MillisecondClock clock);

}  // namespace quillmark
