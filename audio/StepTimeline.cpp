#include "audio/StepTimeline.h"

#include <cmath>

namespace quillmark {

namespace {

constexpr uint8_t kClock = 0xF8;
constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kContinue = 0xFB;
constexpr uint8_t kStop = 0xFC;

uint64_t DueFrame(const StepTimeline& t, uint64_t stepsAfterAnchor) {
    return static_cast<uint64_t>(std::floor(t.anchorFrame + static_cast<double>(stepsAfterAnchor) * t.framesPerStep + 0.5));
}

void Tell(TimelineEvents& events, const StepTimeline& t, TimelineEvent::Kind kind, uint64_t frame, int64_t renderedAt) {
    events.Push({kind, static_cast<uint8_t>(t.step), t.generation, frame, renderedAt});
}

void Sound(StepTimeline& t, uint64_t frame, const VoiceStarter& starter) {
    ++t.figures.steps;
    if (starter.start == nullptr || t.step >= kTimelineSteps) return;
    const auto& hits = t.score.hits[t.step];
    for (uint8_t i = 0; i < t.score.counts[t.step] && i < kStepHitLimit; ++i) {
        starter.start(starter.context, hits[i].sample, hits[i].gain, frame);
    }
}

void NextStep(StepTimeline& t, uint64_t frame, const VoiceStarter& starter, TimelineEvents& events, int64_t renderedAt) {
    const uint64_t length = t.length != 0 ? t.length : kTimelineSteps;
    t.step = (t.step + 1) % length;
    Sound(t, frame, starter);
    Tell(events, t, TimelineEvent::Kind::step, frame, renderedAt);
}

void BeginRun(StepTimeline& t, uint64_t frame, const VoiceStarter& starter, TimelineEvents& events, int64_t renderedAt) {
    t.running = true;
    t.step = 0;
    t.clockTicks = 0;
    Sound(t, frame, starter);
    Tell(events, t, TimelineEvent::Kind::started, frame, renderedAt);
}

void Anchor(StepTimeline& t, double frame) {
    t.anchorFrame = frame;
    t.stepsSinceAnchor = 0;
    t.framesPerStep = t.nextFramesPerStep;
}

void RunInternalGrid(StepTimeline& t, uint64_t spanStart, uint32_t frames, const VoiceStarter& starter,
                     TimelineEvents& events, int64_t renderedAt) {
    if (t.pending == StepTimeline::Pending::startRun) {
        Anchor(t, static_cast<double>(spanStart));
        BeginRun(t, spanStart, starter, events, renderedAt);
    } else if (t.pending == StepTimeline::Pending::startGrid) {
        Anchor(t, static_cast<double>(spanStart));
    }
    t.pending = StepTimeline::Pending::nothing;
    if (!t.running) return;
    const uint64_t spanEnd = spanStart + frames;
    for (;;) {
        const uint64_t due = DueFrame(t, t.stepsSinceAnchor + 1);
        if (due >= spanEnd) break;
        // Spans follow each other without gaps, so a due frame is never behind this one.
        NextStep(t, due < spanStart ? spanStart : due, starter, events, renderedAt);
        ++t.stepsSinceAnchor;
        if (t.nextFramesPerStep != t.framesPerStep) {
            // The step just played keeps its place; the next one is the new tempo's.
            Anchor(t, t.anchorFrame + static_cast<double>(t.stepsSinceAnchor) * t.framesPerStep);
        }
    }
}

void RunMidiClock(StepTimeline& t, std::span<const PlacedMidiByte> bytes, const VoiceStarter& starter,
                  TimelineEvents& events, int64_t renderedAt) {
    t.pending = StepTimeline::Pending::nothing;
    for (const PlacedMidiByte& byte : bytes) {
        switch (byte.status) {
            case kClock:
                if (t.running && ++t.clockTicks >= kMidiClocksPerStep) {
                    t.clockTicks = 0;
                    NextStep(t, byte.frame, starter, events, renderedAt);
                }
                break;
            case kStart:
                BeginRun(t, byte.frame, starter, events, renderedAt);
                break;
            case kContinue:
                // The step where the stop left the counter has sounded already.
                t.running = true;
                t.clockTicks = 0;
                Tell(events, t, TimelineEvent::Kind::continued, byte.frame, renderedAt);
                break;
            case kStop:
                if (!t.running) break;
                t.running = false;
                t.clockTicks = 0;
                Tell(events, t, TimelineEvent::Kind::stopped, byte.frame, renderedAt);
                break;
            default:
                break;
        }
    }
}

}  // namespace

double FramesPerStep(double bpm, uint32_t rate) {
    // Not-a-number, infinity and tempos below 1 count as 1 BPM: the grid never stalls or races.
    const double beats = (std::isfinite(bpm) && bpm >= 1.0) ? bpm : 1.0;
    return static_cast<double>(rate) * 60.0 / (beats * 4.0);
}

uint32_t StartTimeline(StepTimeline& timeline, bool soundFirstStep) {
    if (soundFirstStep) {
        timeline.pending = StepTimeline::Pending::startRun;
    } else {
        timeline.running = true;
        timeline.step = 0;
        timeline.clockTicks = 0;
        timeline.pending = StepTimeline::Pending::startGrid;
    }
    return ++timeline.generation;
}

uint32_t StopTimeline(StepTimeline& timeline) {
    timeline.running = false;
    timeline.pending = StepTimeline::Pending::nothing;
    timeline.clockTicks = 0;
    return ++timeline.generation;
}

void SetTimelineTempo(StepTimeline& timeline, double bpm) {
    timeline.nextFramesPerStep = FramesPerStep(bpm, timeline.rate);
    // Before a run has any grid, the first step already has the new tempo.
    if (!timeline.running) timeline.framesPerStep = timeline.nextFramesPerStep;
}

uint32_t SetTimelineLength(StepTimeline& timeline, uint64_t length) {
    timeline.length = length >= 1 && length <= kTimelineSteps ? length : kTimelineSteps;
    if (timeline.step >= timeline.length) timeline.step = 0;
    return ++timeline.generation;
}

void SetTimelineSource(StepTimeline& timeline, StepSource source) {
    if (timeline.source == source) return;
    timeline.source = source;
    timeline.clockTicks = 0;
    if (source == StepSource::internalTempo && timeline.running && timeline.pending == StepTimeline::Pending::nothing) {
        timeline.pending = StepTimeline::Pending::startGrid;
    }
}

void RunTimelineSpan(StepTimeline& timeline, uint64_t spanStart, uint32_t frames,
                     std::span<const PlacedMidiByte> bytes, const VoiceStarter& starter,
                     TimelineEvents& events, int64_t renderedAt) {
    if (timeline.source == StepSource::midiClock) {
        // A run switch press under the MIDI clock still starts the run at once; the clock's
        // bytes step it from there.
        if (timeline.pending == StepTimeline::Pending::startRun) BeginRun(timeline, spanStart, starter, events, renderedAt);
        RunMidiClock(timeline, bytes, starter, events, renderedAt);
    } else {
        RunInternalGrid(timeline, spanStart, frames, starter, events, renderedAt);
    }
}

}  // namespace quillmark
