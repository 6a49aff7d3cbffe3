/*
 * Collects step delays in a histogram of fixed-width bins and reads percentiles back from it.
 * Recording keeps the bin counts and the overflow count together equal to the number of steps, and
 * a percentile walks the bins until it has passed enough of them. The exact maximum is kept beside
 * the bins.
 */
#include "sequencer/StepLateness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillmark {

void ResetStepLateness(StepLateness& lateness) { lateness = StepLateness{}; }

void RecordStepLateness(StepLateness& lateness, std::chrono::nanoseconds delay) {
    delay = std::max(delay, std::chrono::nanoseconds{0});
    // Integer division: 25 us falls in bin 2, which covers 20 us up to but not including 30 us.
    const auto bin = static_cast<uint64_t>(delay / kStepLatenessBin);
    if (bin < kStepLatenessBins) {
        ++lateness.counts[bin];
    } else {
        ++lateness.beyond;
    }
    ++lateness.steps;
    lateness.longest = std::max(lateness.longest, delay);
}

std::chrono::nanoseconds StepLatenessPercentile(const StepLateness& lateness, double fraction) {
    if (lateness.steps == 0) return std::chrono::nanoseconds{0};
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The rank of the step asked for, counted from 1.
    const auto rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(fraction * static_cast<double>(lateness.steps))));
    uint64_t seen = 0;
    for (std::size_t bin = 0; bin < kStepLatenessBins; ++bin) {
        seen += lateness.counts[bin];
        if (seen >= rank) {
            const std::chrono::nanoseconds edge = kStepLatenessBin * static_cast<int64_t>(bin + 1);
            // The upper edge may lie beyond every recorded delay: a lone 25 us step has the edge
            // 30 us but is reported as 25 us.
            return std::min(edge, lateness.longest);
        }
    }
    return lateness.longest;
}

std::string DescribeStepLateness(const StepLateness& lateness) {
    const auto ms = [](std::chrono::nanoseconds d) { return static_cast<double>(d.count()) / 1e6; };
    char line[200];
    std::snprintf(line, sizeof line,
                  "steps %llu, shown after their period was rendered: median %.2f ms, p99 %.2f ms, max %.2f ms",
                  static_cast<unsigned long long>(lateness.steps), ms(StepLatenessPercentile(lateness, 0.5)),
                  ms(StepLatenessPercentile(lateness, 0.99)), ms(lateness.longest));
    return line;
}

}  // namespace quillmark
