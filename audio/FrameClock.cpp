/*
 * Keeps a straight line from stream frame to steady-clock time and bends it towards the reports it
 * is given. Each accepted report is compared with the line's prediction, and the error corrects
 * both the line's position and its slope. Reports far off are ignored until enough come in a row
 * to start a new line. The readers only evaluate the line, so it must be anchored first.
 */
#include "audio/FrameClock.h"

#include <cmath>
#include <numbers>

namespace quillmark {

namespace {

double Nanos(FrameTime time) { return static_cast<double>(time.time_since_epoch().count()); }

// A rate of 0 counts as 1, so the slope is finite and never zero.
double NominalNanosPerFrame(uint32_t rate) { return 1e9 / static_cast<double>(rate > 0 ? rate : 1); }

}  // namespace

void ResetFrameClock(FrameClock& clock, uint32_t rate) {
    clock = FrameClock{};
    clock.rate = rate > 0 ? rate : 1;
    clock.nominalNanosPerFrame = NominalNanosPerFrame(clock.rate);
    clock.nanosPerFrame = clock.nominalNanosPerFrame;
}

void AnchorFrameClock(FrameClock& clock, uint32_t rate, FrameTime time, uint64_t frame) {
    ResetFrameClock(clock, rate);
    clock.anchored = true;
    clock.frame = frame;
    clock.time = Nanos(time);
}

void ReportFrameClock(FrameClock& clock, FrameTime time, uint64_t frame) {
    const double measured = Nanos(time);
    // Saved because anchoring resets the whole struct, this counter included.
    const uint32_t restarts = clock.restarts;
    // A repeated frame number restarts too, so the frame difference divided by below is at least
    // 1.
    if (!clock.anchored || frame <= clock.frame) {
        // First report, or the stream's count went back (a new device): start again.
        const bool first = !clock.anchored;
        AnchorFrameClock(clock, clock.rate, time, frame);
        clock.restarts = restarts + (first ? 0 : 1);
        return;
    }
    const double frames = static_cast<double>(frame - clock.frame);
    const double predicted = clock.time + frames * clock.nanosPerFrame;
    const double error = measured - predicted;
    const double limit = static_cast<double>(std::chrono::nanoseconds(kFrameClockRestartError).count());
    // A stray leaves the line untouched; the next report within the limit clears the count.
    if (std::fabs(error) > limit) {
        if (++clock.strayReports >= kFrameClockStraysToRestart) {
            AnchorFrameClock(clock, clock.rate, time, frame);
            clock.restarts = restarts + 1;
        }
        return;
    }
    clock.strayReports = 0;
    // The second-order loop of a sound server's own frame timer, with the period taken from
    // this report's frame count so it follows a change of period without a restart.
    const double omega = 2.0 * std::numbers::pi * kFrameClockBandwidthHz * frames * clock.nominalNanosPerFrame * 1e-9;
    const double b = std::numbers::sqrt2 * omega;
    const double c = omega * omega;
    clock.time = predicted + b * error;
    clock.frame = frame;
    clock.periodCorrection += c * error / frames;
    clock.nanosPerFrame = clock.nominalNanosPerFrame + clock.periodCorrection;
}

uint64_t FrameAtTime(const FrameClock& clock, FrameTime time) {
    const double offset = std::round((Nanos(time) - clock.time) / clock.nanosPerFrame);
    const double frame = static_cast<double>(clock.frame) + offset;
    return frame > 0.0 ? static_cast<uint64_t>(frame) : 0;
}

FrameTime TimeAtFrame(const FrameClock& clock, uint64_t frame) {
    // Subtracted as doubles, since an earlier frame would wrap around in unsigned arithmetic.
    const double frames = static_cast<double>(frame) - static_cast<double>(clock.frame);
    const auto nanos = std::llround(clock.time + frames * clock.nanosPerFrame);
    return FrameTime(std::chrono::nanoseconds(nanos));
}

uint64_t FramesInDuration(uint32_t rate, std::chrono::nanoseconds duration) {
    const auto ns = duration.count() > 0 ? static_cast<uint64_t>(duration.count()) : 0;
    // Adding half a second's nanoseconds rounds to nearest: 1 ms at 44100 Hz is 44.1 frames, so
    // 44. Negative durations give 0.
    return (ns * rate + 500'000'000) / 1'000'000'000;
}

}  // namespace quillmark
