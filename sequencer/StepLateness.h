#pragma once
// How late the panel shows the steps: from the device request whose period played a step to
// the moment the GUI thread shows it. No sound waits for this any more; it is how far the
// lamps trail the sound. The running program keeps the figures (a fixed histogram, no
// allocation per step) and can report them at exit. GUI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace quillmark {

inline constexpr std::chrono::microseconds kStepLatenessBin{10};
// Delays up to 200 ms are binned; longer ones only count and raise the maximum.
inline constexpr std::size_t kStepLatenessBins = 20'000;

struct StepLateness {
    std::array<uint32_t, kStepLatenessBins> counts{};
    uint64_t beyond = 0;  // delays past the last bin
    uint64_t steps = 0;
    std::chrono::nanoseconds longest{0};
};

void ResetStepLateness(StepLateness& lateness);
// One step handled `delay` after it was due; a step early (a negative delay) counts as 0.
void RecordStepLateness(StepLateness& lateness, std::chrono::nanoseconds delay);
// The delay that `fraction` (0..1) of the steps did not exceed, to the bin's upper edge, so
// it never understates; the maximum when the fraction falls past the bins; 0 with no steps.
std::chrono::nanoseconds StepLatenessPercentile(const StepLateness& lateness, double fraction);
// One line for people: the step count, median, p99 and maximum in milliseconds.
std::string DescribeStepLateness(const StepLateness& lateness);

}  // namespace quillmark
