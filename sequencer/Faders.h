#pragma once
// The six line faders worked with the mouse: only the handle can be grabbed, and it follows
// the mouse one design pixel per design pixel across its travel. GUI thread only.

#include <cstdint>

#include "platform/Window.h"

namespace quillmark {

struct ControlDrag;
struct PanelState;
struct SequencerPart;

// Moves a fader's handle to offset (clamped to the travel). When it moved, the union of the
// old and the new handle rectangles, grown by 2, is repainted (at once with immediate).
void MoveFaderHandle(PanelState& panel, platform::WindowHandle window, int row, int32_t offset, bool immediate);

// A press on a fader's handle, where its offset has moved it, starts a drag and captures the
// mouse; any other drag in progress ends. The table position alone does not count.
bool FaderGrab(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y);
void FaderDrag(SequencerPart& sequencer, platform::WindowHandle window, int32_t x);
void FaderRelease(ControlDrag& drag);

}  // namespace quillmark
