/*
 * Each clock byte updates a second tempo measurement and two sets of running statistics in
 * constant memory, and the report is built from those sums alone. RecordClockTempo has to run
 * after the real measurement took the byte, because it reads that measurement's tempo and counter
 * frequency.
 */
#include "midi/ClockTempoSpread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillmark {

void ResetClockTempoSpread(ClockTempoSpread& spread) { spread = ClockTempoSpread{}; }

void AddTempo(TempoStats& stats, double bpm) {
    ++stats.count;
    if (stats.count == 1) {
        stats.lowest = stats.highest = bpm;
    } else {
        stats.lowest = std::min(stats.lowest, bpm);
        stats.highest = std::max(stats.highest, bpm);
    }
    // Welford's update keeps the sum of squares exact enough over hours of bytes.
    const double before = stats.mean;
    stats.mean += (bpm - before) / static_cast<double>(stats.count);
    // One factor uses the mean before the update, the other the mean after it: 120 then 122 gives
    // a mean of 121 and 2 * 1 = 2.
    stats.sumOfSquares += (bpm - before) * (bpm - stats.mean);
}

double TempoDeviation(const TempoStats& stats) {
    return stats.count < 2 ? 0.0 : std::sqrt(stats.sumOfSquares / static_cast<double>(stats.count - 1));
}

void RecordClockTempo(ClockTempoSpread& spread, int64_t handled, const MidiClockState& measured) {
    spread.onHandling.counterFrequency = measured.counterFrequency;
    MeasureClockByte(spread.onHandling, handled);
    // The settling bytes have fed the measurement above, only their tempos are left out: bytes 1
    // to 192 return here and byte 193 is the first counted.
    if (++spread.bytes <= kClockTempoSettleBytes) return;
    if (measured.midiBpm > 0.0) AddTempo(spread.arrivalTempo, measured.midiBpm);
    if (spread.onHandling.midiBpm > 0.0) AddTempo(spread.handlingTempo, spread.onHandling.midiBpm);
}

std::string DescribeClockTempoSpread(const ClockTempoSpread& spread) {
    const TempoStats& a = spread.arrivalTempo;
    const TempoStats& h = spread.handlingTempo;
    if (a.count == 0 || h.count == 0) return {};
    char line[300];
    std::snprintf(line, sizeof line,
                  "MIDI clock tempo over %llu bytes, on arrival stamps: mean %.3f BPM, sd %.4f, %.3f to %.3f; "
                  "on handling times: mean %.3f BPM, sd %.4f, %.3f to %.3f",
                  static_cast<unsigned long long>(a.count), a.mean, TempoDeviation(a), a.lowest, a.highest, h.mean,
                  TempoDeviation(h), h.lowest, h.highest);
    return line;
}

}  // namespace quillmark
