#pragma once
// At exit, with PERCUSSOMATIC_TIMING_REPORT set (to anything but 0), lines on stderr: how late
// the steps were handled, how many triggers the engine had to start late, how steady the
// MIDI clock's measured tempo was, and the Link session's peers and tempo once one was made.
// For measuring the scheduling latency on the running program; users never see it.

namespace quillmark {

struct Machine;

void ReportTimingIfAsked(Machine& machine);

}  // namespace quillmark
