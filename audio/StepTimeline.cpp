#include "audio/StepTimeline.h"

#include <algorithm>
#include <cmath>

namespace quillmark {

namespace {

constexpr uint8_t kClock = 0xF8;
constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kContinue = 0xFB;
constexpr uint8_t kStop = 0xFC;
constexpr uint8_t kSongPosition = 0xF2;
constexpr uint8_t kDrumNoteOn = 0x99;   // channel 10
constexpr uint8_t kDrumNoteOff = 0x89;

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
    Put(t, frame, {kSongPosition, static_cast<uint8_t>(sixteenths & 0x7F), static_cast<uint8_t>((sixteenths >> 7) & 0x7F)});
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
    MidiOutSpanBegins(timeline, spanStart, bytes);
    if (timeline.source == StepSource::midiClock) {
        // A run switch press under the MIDI clock still starts the run at once; the clock's
        // bytes step it from there.
        if (timeline.pending == StepTimeline::Pending::startRun) BeginRun(timeline, spanStart, starter, events, renderedAt);
        RunMidiClock(timeline, bytes, starter, events, renderedAt);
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
    // the notes, and each kind keeps the order it was written in.
    const auto key = [](const platform::PeriodMidiMessage& m) {
        return std::pair{m.frame, m.bytes[0] < 0xF0 ? 1 : 0};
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

bool SetTimelineNote(StepTimeline& timeline, int instrument, int note) {
    if (instrument < 0 || instrument >= kStepHitLimit || note < 0 || note > 127) return false;
    timeline.midiOut.noteMap[static_cast<std::size_t>(instrument)] = static_cast<uint8_t>(note);
    return true;
}

}  // namespace quillmark
