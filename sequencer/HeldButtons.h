#pragma once
// The momentary buttons held down with the mouse; the switch handlers write them on press and
// release, the lit rule reads them. GUI thread only.

#include <cstdint>

namespace quillmark {

// Made with nothing held.
struct HeldButtons {
    // The clear-all button sw_018 is held.
    bool clearAllHeld = false;
    // Row of the line-clear button held, -1 for none.
    int32_t heldLineClear = -1;
    // Row of the step key held, -1 for none.
    int32_t heldStepKey = -1;
};

}  // namespace quillmark
