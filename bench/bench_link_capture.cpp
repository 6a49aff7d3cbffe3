// The Link source's per-period work: capturing the session's state and reading the beat at
// the span's first frame, over the headless session and over the system library's (made
// but never enabled, so no socket is opened).
#include <benchmark/benchmark.h>

#include <chrono>

#include "audio/StepTimeline.h"
#include "platform/common/link/AbletonLinkSession.h"
#include "platform/headless/HeadlessLinkSession.h"

namespace {

using namespace quillmark;

void BM_HeadlessSessionPeriod(benchmark::State& state) {
    platform::LinkSessionHandle session = platform::CreateLinkSession(120.0);
    platform::LinkTime at = std::chrono::steady_clock::now();
    for (auto _ : state) {
        platform::CaptureLinkAudioState(session);
        benchmark::DoNotOptimize(platform::CapturedLinkPlaying(session));
        benchmark::DoNotOptimize(platform::CapturedLinkBeatAtTime(session, at));
        at += std::chrono::microseconds(10667);
    }
    platform::DestroyLinkSession(session);
}
BENCHMARK(BM_HeadlessSessionPeriod);

// A whole span of the timeline's link source: capture, transport, the beat and the steps.
void BM_LinkTimelineSpan(benchmark::State& state) {
    platform::LinkSessionHandle session = platform::CreateLinkSession(120.0);
    StepTimeline timeline;
    TimelineEvents events;
    timeline.source = StepSource::link;
    SetTimelineLinkSession(timeline, session);
    StartTimeline(timeline);
    uint64_t frame = 0;
    TimelineEvent event;
    for (auto _ : state) {
        RunTimelineSpan(timeline, frame, 512, {}, {}, events, 0);
        frame += 512;
        while (events.Pop(event)) {
        }
    }
    platform::DestroyLinkSession(session);
}
BENCHMARK(BM_LinkTimelineSpan);

void BM_LibrarySessionPeriod(benchmark::State& state) {
    platform::AbletonLinkSession session(120.0);
    platform::LinkTime at = std::chrono::steady_clock::now();
    for (auto _ : state) {
        session.Capture();
        benchmark::DoNotOptimize(session.audio->isPlaying());
        benchmark::DoNotOptimize(session.audio->beatAtTime(session.ToLink(at), platform::kLinkQuantum));
        at += std::chrono::microseconds(10667);
    }
}
BENCHMARK(BM_LibrarySessionPeriod);

}  // namespace
