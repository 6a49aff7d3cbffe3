// Runs the step clock at 240 BPM for 400 steps and reports how far each interval between two
// step messages strays from the ideal 62.5 ms, measured where the messages are posted.
//
//   clock-jitter [STEPS [BPM]]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/SoundPart.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/StepClock.h"

namespace {

using namespace quillmark;
namespace headless = platform::headless;

double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0.0;
    const std::size_t index =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const long steps = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 400;
    const double bpm = argc > 2 ? std::strtod(argv[2], nullptr) : 240.0;
    if (steps < 2 || steps > 100000 || !(bpm >= 1.0 && bpm <= 1000.0)) {
        std::fprintf(stderr, "usage: clock-jitter [STEPS 2..100000 [BPM 1..1000]]\n");
        return 2;
    }

    const auto sound = std::make_unique<SoundPart>();
    const auto sequencer = std::make_unique<SequencerPart>(*sound);
    const auto window = headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    sequencer->panel.tempoBpm = bpm;
    sequencer->transport.running = true;
    SyncStepClock(*sequencer, window);
    const auto period = StepPeriod(bpm);
    const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(period * (steps + 10)) +
                          std::chrono::seconds(10);
    // One message more than intervals: the first opens the measurement.
    const bool complete = headless::WaitForPostedMessages(static_cast<std::size_t>(steps) + 1, patience);
    StopStepClock(sequencer->stepClock);
    QuitStepClock(sequencer->stepClock);
    if (!complete) {
        std::fprintf(stderr, "clock-jitter: the clock posted too few steps\n");
        return 1;
    }

    const auto messages = headless::TakePostedMessages();
    const double ideal = std::chrono::duration<double, std::micro>(period).count();
    std::vector<double> errors;
    std::vector<double> drift;  // distance from the ideal grid laid from the first step
    for (long i = 1; i <= steps; ++i) {
        const double interval =
            std::chrono::duration<double, std::micro>(messages[static_cast<std::size_t>(i)].postedAt -
                                                      messages[static_cast<std::size_t>(i - 1)].postedAt)
                .count();
        errors.push_back(std::fabs(interval - ideal));
        const double sinceFirst =
            std::chrono::duration<double, std::micro>(messages[static_cast<std::size_t>(i)].postedAt -
                                                      messages[0].postedAt)
                .count();
        drift.push_back(std::fabs(sinceFirst - ideal * static_cast<double>(i)));
    }
    std::sort(errors.begin(), errors.end());
    std::sort(drift.begin(), drift.end());

    std::printf("step clock at %.1f BPM, %ld intervals of %.1f us\n", bpm, steps, ideal);
    std::printf("interval error   median %8.1f us   p99 %8.1f us   max %8.1f us\n", Percentile(errors, 0.5),
                Percentile(errors, 0.99), errors.back());
    std::printf("offset from grid median %8.1f us   p99 %8.1f us   max %8.1f us\n", Percentile(drift, 0.5),
                Percentile(drift, 0.99), drift.back());
    return 0;
}
