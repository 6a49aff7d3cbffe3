#pragma once
// Where the steady clock stands in the output stream. The device reports, at each of its
// callbacks, the time it called and the frame that follows what it took; a small
// delay-locked loop filters those reports (a callback's own timing wobbles by a fraction of
// a period) into a line from time to frame. Exact reports give the exact line back.
// Sections: the loop · reading it.

#include <chrono>
#include <cstdint>

namespace quillmark {

using FrameTime = std::chrono::steady_clock::time_point;

struct FrameClock {
    bool anchored = false;
    uint32_t rate = 48000;
    uint64_t frame = 0;         // the frame at `time` on the filtered line
    double time = 0.0;          // nanoseconds since the clock's epoch
    double nanosPerFrame = 0.0;
    double nominalNanosPerFrame = 0.0;
    double periodCorrection = 0.0;  // the loop's second integrator, in ns per frame
    uint32_t strayReports = 0;      // consecutive reports too far off the line
    uint32_t restarts = 0;          // lines started afresh by reports, since the last reset
};

// Loop bandwidth: low enough to average out callback wobble, high enough to follow a
// device whose rate differs from nominal within a few seconds.
inline constexpr double kFrameClockBandwidthHz = 0.5;
// Reports this far from the line: one alone is a callback the system woke late and is
// ignored; several in a row (an overrun dropped frames) start the line afresh, as following
// them slowly would put every onset meanwhile in the wrong place.
inline constexpr std::chrono::milliseconds kFrameClockRestartError{20};
inline constexpr uint32_t kFrameClockStraysToRestart = 3;

// --- the loop ---

// Forgets everything; the next report anchors the line at the nominal rate.
void ResetFrameClock(FrameClock& clock, uint32_t rate);
// Puts the line through (time, frame) at exactly the nominal rate, as a device with a
// perfect clock would; used where time is simulated.
void AnchorFrameClock(FrameClock& clock, uint32_t rate, FrameTime time, uint64_t frame);
// One device report: at `time` the stream stood at `frame`.
void ReportFrameClock(FrameClock& clock, FrameTime time, uint64_t frame);

// --- reading it ---

// The frame that plays at `time` on the line, rounded to the nearest whole frame; frames
// before the first are 0. Meaningless until anchored.
uint64_t FrameAtTime(const FrameClock& clock, FrameTime time);
// The other way: the steady-clock time at which `frame` stands on the line, to the nearest
// nanosecond. Meaningless until anchored.
FrameTime TimeAtFrame(const FrameClock& clock, uint64_t frame);
// The length of a duration in frames at the nominal rate, rounded.
uint64_t FramesInDuration(uint32_t rate, std::chrono::nanoseconds duration);

}  // namespace quillmark
