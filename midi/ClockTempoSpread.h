#pragma once
// How steady the measured MIDI clock tempo is. Beside the real measurement, taken on the
// times the MIDI thread received the bytes, a second one runs on the times the GUI thread
// handled them (how the tempo used to be measured), so the running program can report what
// the arrival stamps gain. GUI thread only; no allocation per byte.

#include <cstdint>
#include <string>

#include "midi/MidiClockSync.h"

namespace quillmark {

// Bytes left out while the measurement settles: two of its windows.
inline constexpr uint64_t kClockTempoSettleBytes = 2 * kClockWindow;

struct TempoStats {
    uint64_t count = 0;
    double mean = 0.0;
    double sumOfSquares = 0.0;  // of the differences from the running mean
    double lowest = 0.0;
    double highest = 0.0;
};

struct ClockTempoSpread {
    MidiClockState onHandling;  // the measurement fed with handling times
    uint64_t bytes = 0;
    TempoStats arrivalTempo;
    TempoStats handlingTempo;
};

void ResetClockTempoSpread(ClockTempoSpread& spread);
void AddTempo(TempoStats& stats, double bpm);
double TempoDeviation(const TempoStats& stats);  // the standard deviation, 0 below two values
// One clock byte: `handled` is when the GUI thread took it (counter ticks), `measured` the
// real measurement with this byte already in.
void RecordClockTempo(ClockTempoSpread& spread, int64_t handled, const MidiClockState& measured);
// One line for people; empty until a tempo was measured past the settling bytes.
std::string DescribeClockTempoSpread(const ClockTempoSpread& spread);

}  // namespace quillmark
