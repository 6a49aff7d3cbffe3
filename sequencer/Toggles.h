#pragma once
// Presses on the plain on/off switches: the twelve instrument switches, sw_014 and the power
// switch. Switches with a role of their own are HandleSwitchClick's. GUI thread only.

#include <cstdint>

#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

// A visible "ImageToggleButton" that is none of the run, pattern-view, clear-all, line-clear
// or length switches and no step key.
bool IsPlainToggle(int row);

// Flips the topmost plain toggle under the client point and repaints it at once (the power
// switch only switches off); false when there is none.
bool HandleToggleClick(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y);

}  // namespace quillmark
