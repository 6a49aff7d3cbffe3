#pragma once
// At exit, with PERCUSSOMATIC_TIMING_REPORT set (to anything but 0), one line on stderr: how
// late the steps were handled and how many triggers the engine had to start late. For
// measuring the scheduling latency on the running program; users never see it.

namespace quillmark {

void ReportTimingIfAsked();

}  // namespace quillmark
