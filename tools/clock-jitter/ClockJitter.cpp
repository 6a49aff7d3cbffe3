// Runs the engine without a device (the stand-in thread that renders a block every block's
// time, AudioEngine::RunWithoutDevice) for 400 blocks and reports how far each interval between
// two of its renders strays from the ideal block's time, and how far the renders drift from the
// grid laid from the first. The timeline plays a step in every block, so the step events carry
// each render's request time.
//
//   clock-jitter [BLOCKS]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/StepTimeline.h"

namespace {

using namespace quillmark;

double Percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0.0;
    const std::size_t index =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const long blocks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 400;
    if (blocks < 2 || blocks > 100000) {
        std::fprintf(stderr, "usage: clock-jitter [BLOCKS 2..100000]\n");
        return 2;
    }

    auto engine = std::make_unique<AudioEngine>();
    // A step exactly every block: one event per render, stamped with its request.
    engine->EditTimeline([](StepTimeline& t) {
        SetTimelineTempo(t, static_cast<double>(kOutputRate) * 15.0 / kBlockFrames);
        return StartTimeline(t);
    });
    const auto period = std::chrono::nanoseconds(1'000'000'000LL * kBlockFrames / kOutputRate);
    engine->RunWithoutDevice();

    std::vector<TimelineEvent> events;
    events.reserve(static_cast<std::size_t>(blocks) + 1);
    const auto deadline = std::chrono::steady_clock::now() + period * (blocks + 10) + std::chrono::seconds(10);
    // One render more than intervals: the first opens the measurement.
    while (events.size() < static_cast<std::size_t>(blocks) + 1 && std::chrono::steady_clock::now() < deadline) {
        TimelineEvent event;
        if (engine->PopTimelineEvent(event)) {
            events.push_back(event);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    engine.reset();  // ends the stand-in
    if (events.size() < static_cast<std::size_t>(blocks) + 1) {
        std::fprintf(stderr, "clock-jitter: the stand-in rendered too few blocks (%zu)\n", events.size());
        return 1;
    }

    const double ideal = std::chrono::duration<double, std::micro>(period).count();
    std::vector<double> errors;
    std::vector<double> drift;  // distance from the ideal grid laid from the first render
    long skipped = 0;           // renders not one block after the one before (a lost event)
    for (long i = 1; i <= blocks; ++i) {
        const TimelineEvent& a = events[static_cast<std::size_t>(i - 1)];
        const TimelineEvent& b = events[static_cast<std::size_t>(i)];
        if (b.frame != a.frame + kBlockFrames) ++skipped;
        const double interval = static_cast<double>(b.renderedAt - a.renderedAt) / 1000.0;
        errors.push_back(std::fabs(interval - ideal));
        const double sinceFirst = static_cast<double>(b.renderedAt - events[0].renderedAt) / 1000.0;
        const double blocksSinceFirst = static_cast<double>(b.frame - events[0].frame) / kBlockFrames;
        drift.push_back(std::fabs(sinceFirst - ideal * blocksSinceFirst));
    }
    std::sort(errors.begin(), errors.end());
    std::sort(drift.begin(), drift.end());

    std::printf("stand-in renders, %ld intervals of %.1f us (%u frames at %u Hz)\n", blocks, ideal, kBlockFrames,
                kOutputRate);
    std::printf("interval error   median %8.1f us   p99 %8.1f us   max %8.1f us\n", Percentile(errors, 0.5),
                Percentile(errors, 0.99), errors.back());
    std::printf("offset from grid median %8.1f us   p99 %8.1f us   max %8.1f us\n", Percentile(drift, 0.5),
                Percentile(drift, 0.99), drift.back());
    if (skipped > 0) {
        std::fprintf(stderr, "clock-jitter: %ld renders were not a block after the one before\n", skipped);
        return 1;
    }
    return 0;
}
