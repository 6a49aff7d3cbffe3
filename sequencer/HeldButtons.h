#pragma once
// The momentary buttons held down with the mouse; the switch handlers write them on press and
// release, the lit rule reads them. GUI thread only.

#include <cstdint>

namespace quillmark {

// The clear-all button sw_018 is held.
extern bool clearAllHeld;
// Row of the line-clear button held, -1 for none.
extern int32_t heldLineClear;
// Row of the step key held, -1 for none.
extern int32_t heldStepKey;

// Nothing held.
void ResetHeldButtons();

}  // namespace quillmark
