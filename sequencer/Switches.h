#pragma once
// Presses on the buttons with a role of their own — run, pattern view, the length switches,
// clear-all, line-clear — and on the step keys. The plain on/off switches are
// HandleToggleClick's. GUI thread only.

#include <cstdint>

#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

// Tries the roles in a fixed order (run, pattern view, length, clear-all, line-clear, step
// key); the topmost button of the first role under the client point acts. False when the
// point is on none of them.
bool HandleSwitchClick(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y);

// The pattern-view switch and a length switch as a press works them; MIDI controllers
// work them the same way.
void PressPatternSwitch(SequencerPart& sequencer, platform::WindowHandle window, int row);
void PressLengthSwitch(SequencerPart& sequencer, platform::WindowHandle window, int row);

// Deferred repaint of the run switch, after `running` changed elsewhere.
void RedrawRunSwitch(platform::WindowHandle window);

}  // namespace quillmark
