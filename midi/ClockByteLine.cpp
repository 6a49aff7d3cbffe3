/*
 * Smooths the arrival stamps of clock bytes by keeping the latest ones in a ring and fitting a
 * straight line through them. ClockByteDue first checks a new stamp against the line through the
 * older ones, then stores it, fits again and reads the line at the newest byte. All state is in
 * the caller's ClockByteLine, so bytes must be passed in order of arrival.
 */
#include "midi/ClockByteLine.h"

#include <cmath>
#include <cstdlib>

namespace quillmark {

namespace {

struct Fit {
    double start = 0.0;  // nanoseconds after the oldest stamp, at the oldest byte
    double step = 0.0;   // nanoseconds per byte
};

// Until the ring is full, slot 0 is the oldest; after that it is the slot the next stamp will
// overwrite.
int64_t Oldest(const ClockByteLine& line) { return line.stamps[line.count < kClockLineBytes ? 0 : line.next]; }

int64_t StampAt(const ClockByteLine& line, uint32_t i) {
    const uint32_t first = line.count < kClockLineBytes ? 0 : line.next;
    return line.stamps[(first + i) % kClockLineBytes];
}

// Least squares through (i, stamp_i - oldest) for the bytes held, i = 0 the oldest. Relative
// times keep the sums well inside a double's precision.
Fit FitLine(const ClockByteLine& line) {
    const double n = static_cast<double>(line.count);
    const double meanX = (n - 1.0) / 2.0;
    const int64_t origin = Oldest(line);
    double meanY = 0.0;
    for (uint32_t i = 0; i < line.count; ++i) meanY += static_cast<double>(StampAt(line, i) - origin);
    meanY /= n;
    double sxy = 0.0;
    for (uint32_t i = 0; i < line.count; ++i) {
        sxy += (static_cast<double>(i) - meanX) * (static_cast<double>(StampAt(line, i) - origin) - meanY);
    }
    // Closed form of the sum of (i - meanX) squared: for n = 3 it is 3 * 8 / 12 = 2, the same as 1
    // + 0 + 1. It is zero for one stamp, so a fit needs at least two.
    const double sxx = n * (n * n - 1.0) / 12.0;
    Fit fit;
    fit.step = sxy / sxx;
    fit.start = meanY - fit.step * meanX;
    return fit;
}

int64_t OnLine(const ClockByteLine& line, const Fit& fit, uint32_t i) {
    return Oldest(line) + std::llround(fit.start + fit.step * static_cast<double>(i));
}

void Keep(ClockByteLine& line, int64_t stamp) {
    line.stamps[line.next] = stamp;
    line.next = (line.next + 1) % kClockLineBytes;
    if (line.count < kClockLineBytes) ++line.count;
}

}  // namespace

void ResetClockByteLine(ClockByteLine& line) { line = ClockByteLine{}; }

int64_t ClockByteDue(ClockByteLine& line, int64_t stamp) {
    if (line.count >= 2) {
        // Index count is one past the newest stamp held, the place of the byte now arriving.
        const int64_t expected = OnLine(line, FitLine(line), line.count);
        const int64_t limit = std::chrono::nanoseconds(kClockLineRestart).count();
        if (std::llabs(stamp - expected) > limit) ResetClockByteLine(line);
    }
    Keep(line, stamp);
    if (line.count < 3) return stamp;
    return OnLine(line, FitLine(line), line.count - 1);
}

}  // namespace quillmark
