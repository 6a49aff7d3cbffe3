/*
 * Defines the held-button markers, which both start at and reset to nothing held.
 */
#include "sequencer/HeldButtons.h"

namespace quillmark {

bool clearAllHeld = false;
int32_t heldLineClear = -1;
int32_t heldStepKey = -1;

void ResetHeldButtons() {
    clearAllHeld = false;
    heldLineClear = -1;
    heldStepKey = -1;
}

}  // namespace quillmark
