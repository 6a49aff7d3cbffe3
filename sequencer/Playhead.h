#pragma once
// The GUI thread's side of the engine's step timeline (audio/StepTimeline.h): the sound of
// each step written from the pattern and the panel, the transport's edits passed down, and
// what the audio thread played shown on the panel. The audio thread decides when a step
// sounds; the transport here mirrors it for the lamps and the panel's rules. GUI thread only.

#include <cstdint>

#include "audio/StepTimeline.h"
#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

// What every step sounds now: each punched line whose fader is up, through each of its
// instruments switched on, at the fader's volume; nothing in pattern view.
StepScore ComposeStepScore(const SequencerPart& sequencer);
// Hands the timeline the score when it changed since it last got one; cheap when it did not.
// The main window does it after every event it handles.
void PublishStepScore(SequencerPart& sequencer);

// The transport's edits. Each brings the timeline in line with the transport (tempo, length,
// clock source, score) as part of the same edit.
// The run switch: step 0 sounds in the next period, the grid starts there.
void StartPlaying(SequencerPart& sequencer, platform::WindowHandle window, bool soundFirstStep = true);
void StopPlaying(SequencerPart& sequencer, platform::WindowHandle window);
void PassTempo(SequencerPart& sequencer);
void PassLength(SequencerPart& sequencer);
void PassClockSource(SequencerPart& sequencer, platform::WindowHandle window);

// Shows what the timeline played since the last call: each step lights its column, moves the
// beat lamp and paints; starts and stops under an external clock set the run switch. Events
// an edit has overtaken are dropped.
void ShowTimeline(SequencerPart& sequencer, platform::WindowHandle window);
// One step as played: the counter, the lamps, the columns, the paint.
void ShowStepPlayed(SequencerPart& sequencer, platform::WindowHandle window, uint64_t step);
// Runs the playhead timer while a run is on or an external clock may start one.
void UpdatePlayheadTimer(SequencerPart& sequencer, platform::WindowHandle window);

}  // namespace quillmark
