#pragma once
// The two rotary knobs worked with the mouse: a vertical drag (up raises) and the wheel.
// rotary_002 sets the tempo, rotary_001 the master volume. GUI thread only.

#include <cstdint>

#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "sequencer/PanelState.h"

namespace quillmark {

struct SequencerPart;

// Mouse travel for the whole range of a knob; Shift held gives the fine one.
inline constexpr double kKnobDragPixels = 420.0;
inline constexpr double kKnobFineDragPixels = 1680.0;
// A dragged knob's picture is repainted at most this often; sound and read-out follow every move.
inline constexpr uint64_t kKnobRepaintIntervalMs = 8;
// One wheel notch (the platform's unit for wheel deltas), and how far it turns a knob (with
// and without Shift).
using platform::kWheelNotch;
inline constexpr double kKnobWheelStep = 0.025;
inline constexpr double kKnobFineWheelStep = 0.005;
// Key flag of a wheel event: Shift was held.
inline constexpr uint32_t kWheelShiftFlag = 0x0004;

// The knob a row stands for, null for a row that is no visible knob.
KnobState* KnobForRow(PanelState& panel, int row);

// What a knob position does: the tempo knob changes the tempo, the volume knob the mixer's
// master gain (silence once the power switch was pressed).
void ApplyKnobValue(SequencerPart& sequencer, platform::WindowHandle window, int row, double value);

// A press on a knob starts its drag and captures the mouse; any other drag in progress ends.
bool KnobGrab(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y);
void KnobDrag(SequencerPart& sequencer, platform::WindowHandle window, int32_t y);
// Ends the drag and shows the knob where it stopped. The caller releases the capture.
void KnobRelease(SequencerPart& sequencer, platform::WindowHandle window);
// A wheel turn over a knob (cursor in screen pixels); false when no knob is under it.
bool KnobWheel(SequencerPart& sequencer, platform::WindowHandle window, int32_t wheelDelta, uint32_t keyFlags,
               int32_t screenX, int32_t screenY);

}  // namespace quillmark
