#pragma once
// Knobs and faders gliding toward the positions MIDI controllers asked for (controlTargets).
// Timer 4 of the main window ticks every 16 ms while anything still moves. GUI thread only.

#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

// Share of the remaining distance closed per tick, and the distance that snaps onto the target.
inline constexpr double kGlideShare = 0.35;
inline constexpr double kGlideSnap = 0.002;

// One tick: every knob and fader with a target moves toward it and takes effect (tempo,
// master volume, line volume); a glide takes over from a mouse drag. A target reached, or on
// a row that does not glide, is cleared; the timer stops when nothing is left moving.
// Targets beyond 0..1 count as the nearest end; one that is not a number is dropped.
void ControlGlideTick(SequencerPart& sequencer, platform::WindowHandle window);

}  // namespace quillmark
