// The audio thread's handling of the shared transport in one period: noting the position the
// server gave for the period's first frame and running the timeline over the period's frames
// while the transport rolls at 133 BPM, steps and their events included (no voices: the mix
// is measured elsewhere). 512 frames a period, as the test machines' JACK server runs; the
// median of the repetitions is the figure to read, which should stay under 1 µs.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "audio/StepTimeline.h"
#include "platform/AudioOutput.h"

namespace quillmark {
namespace {

void FollowRollingTransport(benchmark::State& state) {
    const auto period = static_cast<uint32_t>(state.range(0));
    StepTimeline timeline;
    SetTimelineSource(timeline, StepSource::jackTransport);
    TimelineEvents events;
    platform::TransportPosition position;
    position.rolling = true;
    position.hasBeats = true;
    position.beatsPerMinute = 133.0;
    uint64_t outputFrame = 0;
    for (auto _ : state) {
        NoteTransport(timeline, outputFrame, period, &position);
        RunTimelineSpan(timeline, outputFrame, period, {}, {}, events, 0);
        outputFrame += period;
        position.frame += period;
        for (TimelineEvent e; events.Pop(e);) benchmark::DoNotOptimize(e);
    }
    benchmark::DoNotOptimize(timeline.step);
    state.counters["steps"] = static_cast<double>(timeline.figures.steps);
}

BENCHMARK(FollowRollingTransport)->Arg(128)->Arg(512)->Arg(1024)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quillmark
