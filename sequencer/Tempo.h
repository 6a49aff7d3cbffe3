#pragma once
// The machine's own tempo: the one path every tempo change takes (knob drag, wheel, typed
// value, glide toward a MIDI value), and the tempo set from a typed number. GUI thread only.

#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

inline constexpr double kMinTempoBpm = 40.0;
inline constexpr double kMaxTempoBpm = 240.0;

// Marks the top bar's tempo box for the next paint.
void InvalidateTempoReadout(platform::WindowHandle window);

// Sets tempoBpm, hands it to a clock running on the internal time base (the step being
// waited for keeps its deadline) and repaints the tempo read-out at once.
void ChangeTempo(SequencerPart& sequencer, platform::WindowHandle window, double bpm);

// The tempo from a typed number: limited to 40..240 and kept exactly as typed inside that
// range; the tempo knob turns to match. Not-a-number is refused and changes nothing.
void SetTempoBpm(SequencerPart& sequencer, platform::WindowHandle window, double bpm);

}  // namespace quillmark
