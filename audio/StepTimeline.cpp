#include "audio/StepTimeline.h"

#include <algorithm>
#include <chrono>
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


// --- the Link source ---

int64_t FloorMod(int64_t value, int64_t modulus) {
    const int64_t r = value % modulus;
    return r < 0 ? r + modulus : r;
}

platform::LinkTime TimeOfFrame(const LinkSpanClock& clock, uint64_t frame) {
    const double offset = (static_cast<double>(frame) - static_cast<double>(clock.frame)) * clock.nanosPerFrame;
    return platform::LinkTime(std::chrono::nanoseconds(clock.nanos + static_cast<int64_t>(std::llround(offset))));
}

double FrameOfTime(const LinkSpanClock& clock, platform::LinkTime time) {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return static_cast<double>(clock.frame) + static_cast<double>(nanos - clock.nanos) / clock.nanosPerFrame;
}

// Our start and stop go to the session; the session's go to us. Returns whether the
// captured state changed and must be committed.
bool ExchangeTransport(StepTimeline& t, uint64_t spanStart, TimelineEvents& events, int64_t renderedAt) {
    LinkFollow& link = t.link;
    const platform::LinkTime at = TimeOfFrame(link.clock, spanStart);
    const bool playing = platform::CapturedLinkPlaying(link.session);
    bool changed = false;
    if (t.pending == StepTimeline::Pending::startRun || t.pending == StepTimeline::Pending::startGrid) {
        t.pending = StepTimeline::Pending::nothing;
        if (!playing) {
            // Alone, beat 0 falls here; with peers, on their next bar.
            platform::SetCapturedLinkPlaying(link.session, true, at, 0.0);
            changed = true;
        }
        link.armed = true;
        link.waitingForBar = true;
        link.resync = true;
        t.running = true;
        return changed;
    }
    if (link.armed && !t.running) {
        // The run switch stopped us.
        link.armed = false;
        if (playing) {
            platform::SetCapturedLinkPlaying(link.session, false, at, 0.0);
            changed = true;
        }
    } else if (link.armed && !playing) {
        link.armed = false;
        t.running = false;
        Tell(events, t, TimelineEvent::Kind::stopped, spanStart, renderedAt);
    } else if (!link.armed && playing) {
        // A peer started: our count starts where its run did, our first step on a bar.
        platform::RequestCapturedLinkBeatAtStart(link.session, 0.0);
        changed = true;
        link.armed = true;
        link.waitingForBar = true;
        link.resync = true;
        t.running = true;
    }
    return changed;
}

void PlayLinkStep(StepTimeline& t, int64_t step, uint64_t frame, const VoiceStarter& starter, TimelineEvents& events,
                  int64_t renderedAt) {
    LinkFollow& link = t.link;
    if (link.waitingForBar) {
        if (step < 0 || FloorMod(step, kTimelineSteps) != 0) return;
        link.waitingForBar = false;
        link.runStartStep = step;
        BeginRun(t, frame, starter, events, renderedAt);
        return;
    }
    const int64_t length = t.length != 0 ? static_cast<int64_t>(t.length) : kTimelineSteps;
    t.step = static_cast<uint64_t>(FloorMod(step - link.runStartStep, length));
    Sound(t, frame, starter);
    Tell(events, t, TimelineEvent::Kind::step, frame, renderedAt);
}

void RunLinkSession(StepTimeline& t, uint64_t spanStart, uint32_t frames, const VoiceStarter& starter,
                    TimelineEvents& events, int64_t renderedAt) {
    LinkFollow& link = t.link;
    if (link.session == nullptr) {
        t.pending = StepTimeline::Pending::nothing;
        return;
    }
    platform::CaptureLinkAudioState(link.session);
    bool commit = false;
    if (link.requestedTempo > 0.0) {
        platform::SetCapturedLinkTempo(link.session, link.requestedTempo, TimeOfFrame(link.clock, spanStart));
        link.requestedTempo = 0.0;
        commit = true;
    }
    commit = ExchangeTransport(t, spanStart, events, renderedAt) || commit;
    if (commit) platform::CommitLinkAudioState(link.session);
    if (!link.armed) return;

    // Outside 40–240 BPM our steps run at the clamped tempo: a scale on the session's beats.
    const double tempo = platform::CapturedLinkTempo(link.session);
    const double clamped = std::clamp(tempo, kLinkMinBpm, kLinkMaxBpm);
    const double scale = tempo > 0.0 ? clamped / tempo : 1.0;
    if (scale != link.stepScale) {
        link.stepScale = scale;
        link.resync = true;
    }
    const double stepsPerBeat = kLinkStepsPerBeat * scale;
    const double firstBeat = platform::CapturedLinkBeatAtTime(link.session, TimeOfFrame(link.clock, spanStart));
    const auto expected = static_cast<int64_t>(std::ceil(firstBeat * stepsPerBeat - 1e-9));
    // A session whose beats jumped (a peer joined, the count was mapped anew) is met where it
    // stands rather than caught up step by step.
    if (link.resync || link.nextStep < expected - 1 || link.nextStep > expected + 1) {
        link.nextStep = expected;
        link.resync = false;
    }
    const uint64_t spanEnd = spanStart + frames;
    for (;;) {
        const double beat = static_cast<double>(link.nextStep) / stepsPerBeat;
        const double at = FrameOfTime(link.clock, platform::CapturedLinkTimeAtBeat(link.session, beat));
        const double rounded = std::floor(at + 0.5);
        if (rounded >= static_cast<double>(spanEnd)) break;
        const uint64_t frame = rounded < static_cast<double>(spanStart) ? spanStart : static_cast<uint64_t>(rounded);
        PlayLinkStep(t, link.nextStep, frame, starter, events, renderedAt);
        ++link.nextStep;
    }
}

// --- following the shared transport ---

uint64_t TransportDue(double framesPerStep, uint64_t index) {
    return static_cast<uint64_t>(std::floor(static_cast<double>(index) * framesPerStep + 0.5));
}

// The step whose frame is the last at or before transport frame `frame`.
uint64_t TransportIndexAt(double framesPerStep, uint64_t frame) {
    auto index = static_cast<uint64_t>(std::floor(static_cast<double>(frame) / framesPerStep));
    while (index > 0 && TransportDue(framesPerStep, index) > frame) --index;
    while (TransportDue(framesPerStep, index + 1) <= frame) ++index;
    return index;
}

void PlayTransportStep(StepTimeline& t, uint64_t index, TimelineEvent::Kind kind, uint64_t frame,
                       const VoiceStarter& starter, TimelineEvents& events, int64_t renderedAt) {
    const uint64_t length = t.length != 0 ? t.length : kTimelineSteps;
    t.step = index % length;
    t.transport.lastIndex = index;
    Sound(t, frame, starter);
    Tell(events, t, kind, frame, renderedAt);
}

void RunJackTransport(StepTimeline& t, uint64_t spanStart, uint32_t frames, const VoiceStarter& starter,
                      TimelineEvents& events, int64_t renderedAt) {
    TransportFollow& follow = t.transport;
    const bool panelStart = t.pending == StepTimeline::Pending::startRun;
    t.pending = StepTimeline::Pending::nothing;
    const bool current = follow.noted && spanStart >= follow.notedAt && spanStart < follow.notedAt + follow.notedFrames;
    const platform::TransportPosition* position = current ? &follow.position : nullptr;
    if (position == nullptr || !position->rolling) {
        // The transport rules: a run the panel started without it ends at once.
        if (t.running || panelStart) {
            t.running = false;
            Tell(events, t, TimelineEvent::Kind::stopped, spanStart, renderedAt);
        }
        follow.rolling = false;
        return;
    }
    if (follow.framesPerStep <= 0.0) follow.framesPerStep = t.nextFramesPerStep;
    const double bpm = position->beatsPerMinute;
    if (position->hasBeats && std::isfinite(bpm) && bpm > 0.0) {
        follow.beatsPerMinute = bpm;
        follow.framesPerStep = FramesPerStep(bpm, t.rate);
    }
    const double framesPerStep = follow.framesPerStep;
    // The transport rolls through the period with the output.
    const uint64_t frame = position->frame + (spanStart - follow.notedAt);
    const bool began = !follow.rolling;
    const bool jumped = follow.rolling && frame != follow.nextFrame;
    follow.rolling = true;
    follow.nextFrame = frame + frames;
    if (began || panelStart) {
        t.running = true;
        t.clockTicks = 0;
        PlayTransportStep(t, TransportIndexAt(framesPerStep, frame), TimelineEvent::Kind::started, spanStart, starter,
                          events, renderedAt);
    } else if (!t.running) {
        return;  // stopped on the panel: it waits for the transport's next start
    } else if (jumped) {
        PlayTransportStep(t, TransportIndexAt(framesPerStep, frame), TimelineEvent::Kind::step, spanStart, starter,
                          events, renderedAt);
    } else if (TransportDue(framesPerStep, follow.lastIndex) >= frame ||
               TransportDue(framesPerStep, follow.lastIndex + 1) < frame) {
        // A new tempo moved the grid: go on with its steps from this frame, as the
        // transport's master counts them from its frame 0.
        follow.lastIndex = frame == 0 ? 0 : TransportIndexAt(framesPerStep, frame - 1);
    }
    for (;;) {
        const uint64_t due = TransportDue(framesPerStep, follow.lastIndex + 1);
        if (due < frame || due - frame >= frames) break;
        PlayTransportStep(t, follow.lastIndex + 1, TimelineEvent::Kind::step, spanStart + (due - frame), starter,
                          events, renderedAt);
    }
}

}  // namespace

void NoteTransport(StepTimeline& timeline, uint64_t periodStart, uint32_t frames,
                   const platform::TransportPosition* position) {
    TransportFollow& follow = timeline.transport;
    follow.noted = position != nullptr;
    if (position != nullptr) follow.position = *position;
    follow.notedAt = periodStart;
    follow.notedFrames = frames;
}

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
    // A run goes on under the session's transport, which it starts; leaving it, the run is ours.
    timeline.link.armed = false;
    if (source == StepSource::link && timeline.running && timeline.pending == StepTimeline::Pending::nothing) {
        timeline.pending = StepTimeline::Pending::startRun;
    }
    if (source == StepSource::jackTransport) {
        // Its first rolling span starts the run; until a tempo comes, the panel's stands in.
        timeline.transport.rolling = false;
        timeline.transport.framesPerStep = 0.0;
        timeline.transport.beatsPerMinute = 0.0;
    }
    if (source == StepSource::internalTempo && timeline.running && timeline.pending == StepTimeline::Pending::nothing) {
        timeline.pending = StepTimeline::Pending::startGrid;
    }
}

void RequestLinkTempo(StepTimeline& timeline, double bpm) { timeline.link.requestedTempo = bpm; }

void SetTimelineLinkSession(StepTimeline& timeline, platform::LinkSessionHandle session) {
    timeline.link.session = session;
    timeline.link.resync = true;
}

void RunTimelineSpan(StepTimeline& timeline, uint64_t spanStart, uint32_t frames,
                     std::span<const PlacedMidiByte> bytes, const VoiceStarter& starter,
                     TimelineEvents& events, int64_t renderedAt) {
    if (timeline.source == StepSource::link) {
        RunLinkSession(timeline, spanStart, frames, starter, events, renderedAt);
    } else if (timeline.source == StepSource::midiClock) {
        // A run switch press under the MIDI clock still starts the run at once; the clock's
        // bytes step it from there.
        if (timeline.pending == StepTimeline::Pending::startRun) BeginRun(timeline, spanStart, starter, events, renderedAt);
        RunMidiClock(timeline, bytes, starter, events, renderedAt);
    } else if (timeline.source == StepSource::jackTransport) {
        RunJackTransport(timeline, spanStart, frames, starter, events, renderedAt);
    } else {
        RunInternalGrid(timeline, spanStart, frames, starter, events, renderedAt);
    }
}

}  // namespace quillmark
