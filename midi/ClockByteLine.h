#pragma once
// When a MIDI clock byte was due. Drivers hand MIDI over once per period, so a byte's
// arrival stamp is late by anything up to a period (10.67 ms under JACK at 512 frames), by a
// different amount for each byte; steps due at those stamps would wander by as much. The
// bytes themselves are evenly spaced, so a straight line fitted through the latest stamps
// gives each byte's time with that error averaged out. What remains is its mean, the same
// for every byte: the rhythm is only shifted. GUI thread only.

#include <array>
#include <chrono>
#include <cstdint>

namespace quillmark {

// Two beats of bytes: long enough to even a 512-frame period's error out to within about
// 1.4 ms from first to last byte, short enough to follow a tempo that moves.
inline constexpr uint32_t kClockLineBytes = 48;
// A stamp this far from where the line expects it (the clock stopped, restarted or jumped to
// another tempo) starts the line again from that byte. Beyond a hand-over's error even at a
// period of 1 024 frames.
inline constexpr std::chrono::milliseconds kClockLineRestart{30};

struct ClockByteLine {
    std::array<int64_t, kClockLineBytes> stamps{};  // nanoseconds, a ring; oldest at next once full
    uint32_t count = 0;
    uint32_t next = 0;
};

void ResetClockByteLine(ClockByteLine& line);
// Takes the arrival stamp of the next byte (steady-clock nanoseconds) and returns when that
// byte was due on the line through it and the ones before; the stamp itself while the line
// holds fewer than three bytes.
int64_t ClockByteDue(ClockByteLine& line, int64_t stamp);

}  // namespace quillmark
