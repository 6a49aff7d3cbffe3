#pragma once
// The presses that edit the live pattern — a step key, the clear-all button, a line-clear
// button — and the release that ends their hold. Each holds its button down (lit) and
// captures the mouse until the next left-button release, wherever it happens. Editing never
// sounds anything. GUI thread only. The held markers are in sequencer/HeldButtons.h.

#include "platform/Window.h"

namespace quillmark {

struct HeldButtons;
struct SequencerPart;

// Punches or unpunches the key's hole; a key whose name has no valid number only takes the
// press.
void PressStepKey(SequencerPart& sequencer, platform::WindowHandle window, int row);
// The hole alone, without the hold (a MIDI button has no release to wait for); false for a
// row that is no step key with a valid number. The caller repaints.
bool ToggleStepKeyHole(SequencerPart& sequencer, platform::WindowHandle window, int row);
// Empties the whole pattern.
void PressClearAll(SequencerPart& sequencer, platform::WindowHandle window, int row);
// Empties the line of a line-clear button.
void PressLineClear(SequencerPart& sequencer, platform::WindowHandle window, int row);

// Lets go of a held step key, clear-all or line-clear button and repaints it at once; true
// when something was held.
bool ReleaseHeldButtons(HeldButtons& held, platform::WindowHandle window);

// Editing the pattern takes the resting card out of the slot picture, through the
// sequencer's slotCardEjector (none set, none called).

}  // namespace quillmark
