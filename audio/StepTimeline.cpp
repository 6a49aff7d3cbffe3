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
constexpr uint8_t kDrumNoteOn = 0x99;   // channel 10
constexpr uint8_t kDrumNoteOff = 0x89;
constexpr uint8_t kDrumControl = 0xB9;
constexpr uint8_t kAllNotesOff = 123;
// Bytes a master sends at once arrive on one frame, or a few apart when placed by their
// arrival times.
constexpr uint64_t kClockWithStartFrames = 8;

// --- MIDI out ---

void Put(StepTimeline& t, uint64_t frame, std::initializer_list<uint8_t> bytes) {
    TimelineMidiOut& out = t.midiOut;
    if (out.room == nullptr || out.periodFrames == 0) return;
    platform::PeriodMidiMessage message;
    const uint64_t offset = frame > out.periodStart ? frame - out.periodStart : 0;
    message.frame = static_cast<uint32_t>(std::min<uint64_t>(offset, out.periodFrames - 1));
    message.size = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), message.bytes.begin());
    out.room->Add(message);
}

void PutSongPosition(StepTimeline& t, uint64_t frame, uint64_t sixteenths) {
    Put(t, frame, {kMidiSongPosition, static_cast<uint8_t>(sixteenths & 0x7F), static_cast<uint8_t>((sixteenths >> 7) & 0x7F)});
}

void PutNoteOff(StepTimeline& t, uint64_t frame, uint8_t note) { Put(t, frame, {kDrumNoteOff, note, 0}); }

uint64_t ClockFrame(const StepTimeline& t, uint64_t clock) {
    // A step's own clock lands exactly on the step's frame.
    const double step = static_cast<double>(clock / kMidiClocksPerStep) * t.framesPerStep;
    const double within = static_cast<double>(clock % kMidiClocksPerStep) * (t.framesPerStep / kMidiClocksPerStep);
    return static_cast<uint64_t>(std::floor(t.anchorFrame + step + within + 0.5));
}

bool LeadsClock(const StepTimeline& t) {
    return t.midiOut.clockOut && t.running && t.source == StepSource::internalTempo;
}

void PutClock(StepTimeline& t, uint64_t spanStart) {
    TimelineMidiOut& out = t.midiOut;
    const uint64_t clock = out.nextClock++;
    if (!LeadsClock(t)) return;
    const uint64_t frame = std::max(ClockFrame(t, clock), spanStart);
    if (out.joinDue) {
        if (clock % kMidiClocksPerStep != 0) return;
        // The follower takes up the step this clock begins.
        const uint64_t length = t.length != 0 ? t.length : kTimelineSteps;
        PutSongPosition(t, frame, (t.step + 1) % length);
        Put(t, frame, {kContinue});
        out.joinDue = false;
    }
    Put(t, frame, {kClock});
}

// The clocks up to and including the one of the step about to play.
void ClockOutThroughStep(StepTimeline& t, uint64_t spanStart) {
    const uint64_t through = kMidiClocksPerStep * (t.stepsSinceAnchor + 1);
    while (t.midiOut.nextClock <= through) PutClock(t, spanStart);
}

void ClockOutBefore(StepTimeline& t, uint64_t spanStart, uint64_t spanEnd) {
    while (ClockFrame(t, t.midiOut.nextClock) < spanEnd) PutClock(t, spanStart);
}

// A re-anchored grid counts its clocks from the step it was anchored on.
void ClockOutReanchored(StepTimeline& t) {
    const uint64_t passed = kMidiClocksPerStep * t.stepsSinceAnchor;
    t.midiOut.nextClock -= std::min(t.midiOut.nextClock, passed);
}

void ClockOutAtGridStart(StepTimeline& t, StepTimeline::Pending pending, uint64_t spanStart) {
    TimelineMidiOut& out = t.midiOut;
    if (pending == StepTimeline::Pending::nothing) return;
    if (out.startDue) {
        out.startDue = false;
        out.joinDue = false;
        out.nextClock = 0;
        if (LeadsClock(t)) {
            PutSongPosition(t, spanStart, 0);
            Put(t, spanStart, {kStart});
        }
        PutClock(t, spanStart);
    } else {
        // The internal clock takes over a run: the step standing now has had its clock.
        out.nextClock = 1;
        out.joinDue = true;
    }
}

void NotesAtStep(StepTimeline& t, uint64_t frame) {
    TimelineMidiOut& out = t.midiOut;
    if (!out.notesOut || out.room == nullptr) return;
    const auto& hits = t.score.hits[t.step];
    for (uint8_t i = 0; i < t.score.counts[t.step] && i < kStepHitLimit; ++i) {
        const StepHit& hit = hits[i];
        if (hit.instrument < 0 || hit.instrument >= kStepHitLimit) continue;
        const uint8_t note = out.noteMap[static_cast<std::size_t>(hit.instrument)];
        // A note struck again before its note-off ends first, so every on has its own off.
        for (uint32_t k = 0; k < out.offCount; ++k) {
            if (out.offs[k].note != note) continue;
            PutNoteOff(t, frame, note);
            std::copy(out.offs.begin() + k + 1, out.offs.begin() + out.offCount, out.offs.begin() + k);
            --out.offCount;
            break;
        }
        if (out.offCount == out.offs.size()) {
            PutNoteOff(t, frame, out.offs[0].note);
            std::copy(out.offs.begin() + 1, out.offs.begin() + out.offCount, out.offs.begin());
            --out.offCount;
        }
        Put(t, frame, {kDrumNoteOn, note, NoteVelocity(hit.gain)});
        out.offs[out.offCount++] = {frame + std::max<uint32_t>(t.rate / 100, 1), note};
    }
}

// Note-offs due before `until` (all of them when a stop asked), on their frames.
void NoteOffsBefore(StepTimeline& t, uint64_t spanStart, uint64_t until) {
    TimelineMidiOut& out = t.midiOut;
    uint32_t sent = 0;
    for (; sent < out.offCount && (out.offsDue || out.offs[sent].frame < until); ++sent) {
        PutNoteOff(t, out.offsDue ? spanStart : out.offs[sent].frame, out.offs[sent].note);
    }
    std::copy(out.offs.begin() + sent, out.offs.begin() + out.offCount, out.offs.begin());
    out.offCount -= sent;
    out.offsDue = false;
}

void MidiOutSpanBegins(StepTimeline& t, uint64_t spanStart, std::span<const PlacedMidiByte> bytes) {
    TimelineMidiOut& out = t.midiOut;
    if (out.allNotesOffDue && out.room != nullptr) {
        Put(t, spanStart, {kDrumControl, kAllNotesOff, 0});
        out.allNotesOffDue = false;
    }
    if (out.stopDue) {
        Put(t, spanStart, {kStop});
        out.stopDue = false;
    }
    if (t.source == StepSource::internalTempo) return;
    // Under an external clock the machine does not lead: its clock out passes the clock and
    // transport it follows on to the next machine, on the frames it heard them.
    out.startDue = false;
    if (!out.clockOut) return;
    for (const PlacedMidiByte& byte : bytes) {
        if (byte.status == kClock || byte.status == kStart || byte.status == kContinue || byte.status == kStop) {
            Put(t, byte.frame, {byte.status});
        } else if (byte.status == kMidiSongPosition) {
            PutSongPosition(t, byte.frame, byte.songPosition);
        }
    }
}


uint64_t DueFrame(const StepTimeline& t, uint64_t stepsAfterAnchor) {
    return static_cast<uint64_t>(std::floor(t.anchorFrame + static_cast<double>(stepsAfterAnchor) * t.framesPerStep + 0.5));
}

void Tell(TimelineEvents& events, const StepTimeline& t, TimelineEvent::Kind kind, uint64_t frame, int64_t renderedAt) {
    events.Push({kind, static_cast<uint8_t>(t.step), t.generation, frame, renderedAt});
}

void Sound(StepTimeline& t, uint64_t frame, const VoiceStarter& starter) {
    ++t.figures.steps;
    if (starter.start == nullptr || t.step >= kTimelineSteps) return;
    NotesAtStep(t, frame);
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
    ClockOutReanchored(t);
    t.anchorFrame = frame;
    t.stepsSinceAnchor = 0;
    t.framesPerStep = t.nextFramesPerStep;
}

void RunInternalGrid(StepTimeline& t, uint64_t spanStart, uint32_t frames, const VoiceStarter& starter,
                     TimelineEvents& events, int64_t renderedAt) {
    const StepTimeline::Pending pending = t.pending;
    if (t.pending == StepTimeline::Pending::startRun) {
        Anchor(t, static_cast<double>(spanStart));
        BeginRun(t, spanStart, starter, events, renderedAt);
    } else if (t.pending == StepTimeline::Pending::startGrid) {
        Anchor(t, static_cast<double>(spanStart));
    }
    ClockOutAtGridStart(t, pending, spanStart);
    t.pending = StepTimeline::Pending::nothing;
    if (!t.running) return;
    const uint64_t spanEnd = spanStart + frames;
    for (;;) {
        const uint64_t due = DueFrame(t, t.stepsSinceAnchor + 1);
        if (due >= spanEnd) {
            ClockOutBefore(t, spanStart, spanEnd);
            break;
        }
        ClockOutThroughStep(t, spanStart);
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
                // A clock sent together with Start is step 0's own, which Start sounded
                // already (with a Continue to a position, that step's); one that comes later
                // counts, as a master that sends Start a clock ahead of its first means it.
                if (t.startClockDue) {
                    t.startClockDue = false;
                    if (t.running && byte.onItsFrame && byte.frame <= t.startFrame + kClockWithStartFrames) break;
                }
                if (t.running && ++t.clockTicks >= kMidiClocksPerStep) {
                    t.clockTicks = 0;
                    NextStep(t, byte.frame, starter, events, renderedAt);
                }
                break;
            case kMidiSongPosition:
                t.songPositionDue = true;
                t.songPosition = byte.songPosition;
                break;
            case kStart:
                t.songPositionDue = false;
                BeginRun(t, byte.frame, starter, events, renderedAt);
                t.startClockDue = byte.onItsFrame;
                t.startFrame = byte.frame;
                break;
            case kContinue:
                t.startClockDue = false;
                t.running = true;
                t.clockTicks = 0;
                if (t.songPositionDue) {
                    // A master joining (ours too) resumes on the step its position names, with
                    // that step's clock beside the Continue, as with Start and step 0.
                    t.songPositionDue = false;
                    t.step = t.songPosition % (t.length != 0 ? t.length : kTimelineSteps);
                    Sound(t, byte.frame, starter);
                    t.startClockDue = byte.onItsFrame;
                    t.startFrame = byte.frame;
                }
                // Otherwise the step where the stop left the counter has sounded already.
                Tell(events, t, TimelineEvent::Kind::continued, byte.frame, renderedAt);
                break;
            case kStop:
                t.startClockDue = false;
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

// A run under the session: on, and waiting for the session's next bar to begin.
void ArmLinkRun(StepTimeline& t) {
    t.link.armed = true;
    t.link.waitingForBar = true;
    t.link.resync = true;
    t.running = true;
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
        ArmLinkRun(t);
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
        ArmLinkRun(t);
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
    timeline.midiOut.startDue = true;
    timeline.midiOut.stopDue = false;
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
    TimelineMidiOut& out = timeline.midiOut;
    const bool ran = timeline.running || timeline.pending == StepTimeline::Pending::startRun;
    if (ran && out.clockOut && timeline.source == StepSource::internalTempo) out.stopDue = true;
    out.startDue = false;
    out.joinDue = false;
    out.offsDue = true;
    timeline.running = false;
    timeline.pending = StepTimeline::Pending::nothing;
    timeline.clockTicks = 0;
    timeline.startClockDue = false;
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
    timeline.startClockDue = false;
    timeline.songPositionDue = false;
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
    MidiOutSpanBegins(timeline, spanStart, bytes);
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
    NoteOffsBefore(timeline, spanStart, spanStart + frames);
}

void BeginTimelineMidiOut(StepTimeline& timeline, platform::PeriodMidiOut* room, uint64_t periodStart,
                          uint32_t frames) {
    timeline.midiOut.room = room;
    timeline.midiOut.periodStart = periodStart;
    timeline.midiOut.periodFrames = frames;
}

void EndTimelineMidiOut(StepTimeline& timeline) {
    platform::PeriodMidiOut* const room = timeline.midiOut.room;
    timeline.midiOut.room = nullptr;
    if (room == nullptr) return;
    // Frame order, as a MIDI port takes them; on one frame the clock and transport go before
    // an All Notes Off, that before the notes, and each kind keeps the order it was written in.
    const auto key = [](const platform::PeriodMidiMessage& m) {
        const bool allNotesOff = m.bytes[0] == kDrumControl && m.bytes[1] == kAllNotesOff;
        return std::pair{m.frame, m.bytes[0] >= 0xF0 ? 0 : allNotesOff ? 1 : 2};
    };
    for (uint32_t i = 1; i < room->count; ++i) {
        const platform::PeriodMidiMessage message = room->messages[i];
        uint32_t j = i;
        for (; j > 0 && key(room->messages[j - 1]) > key(message); --j) room->messages[j] = room->messages[j - 1];
        room->messages[j] = message;
    }
}

uint8_t NoteVelocity(float gain) {
    if (!(gain > 0.0f)) return 1;
    return static_cast<uint8_t>(std::clamp(std::lround(gain * 127.0f), 1L, 127L));
}

void SetTimelineClockOut(StepTimeline& timeline, bool on) {
    TimelineMidiOut& out = timeline.midiOut;
    if (out.clockOut == on) return;
    const bool leading = timeline.running && timeline.source == StepSource::internalTempo &&
                         timeline.pending == StepTimeline::Pending::nothing;
    out.clockOut = on;
    if (!leading) return;
    if (on) {
        out.joinDue = true;
        out.stopDue = false;
    } else {
        out.stopDue = true;
        out.joinDue = false;
    }
}

void SetTimelineNotesOut(StepTimeline& timeline, bool on) { timeline.midiOut.notesOut = on; }

void SendTimelineAllNotesOff(StepTimeline& timeline) { timeline.midiOut.allNotesOffDue = true; }

bool SetTimelineNote(StepTimeline& timeline, int instrument, int note) {
    if (instrument < 0 || instrument >= kStepHitLimit || note < 0 || note > 127) return false;
    timeline.midiOut.noteMap[static_cast<std::size_t>(instrument)] = static_cast<uint8_t>(note);
    return true;
}

}  // namespace quillmark
