#pragma once
// The step schedule, read where the sound is made. For every span the engine renders, the
// timeline works out which steps fall inside it and on which frames; the engine starts their
// voices on those frames, and the GUI thread learns what happened through a wait-free queue.
// The clock is the panel's tempo or an external MIDI clock, whose bytes are placed on frames.
// The engine's mutex guards all of it but the queues: the GUI thread edits between spans, so
// an edit applies from the next span rendered.
// Sections: what a step sounds · the timeline · edits (GUI thread) · one span (audio thread).

#include <array>
#include <cstdint>
#include <span>

#include "audio/WaitFreeQueue.h"
#include "platform/LinkSession.h"
#include "platform/AudioOutput.h"

namespace quillmark {

// --- what a step sounds ---

inline constexpr int kTimelineSteps = 16;
inline constexpr int kStepHitLimit = 12;  // every instrument at once

struct StepHit {
    int32_t sample = -1;
    float gain = 0.0f;
    int8_t instrument = -1;  // 0 … 11 (audio/Instruments.h), -1 for none: sent as its MIDI note
    bool operator==(const StepHit&) const = default;
};

// The voices each step starts; the sequencer writes it from the pattern and the panel.
struct StepScore {
    std::array<std::array<StepHit, kStepHitLimit>, kTimelineSteps> hits{};
    std::array<uint8_t, kTimelineSteps> counts{};
    bool operator==(const StepScore&) const = default;
};

// --- the timeline ---

enum class StepSource : uint8_t { internalTempo, midiClock, link, jackTransport };

inline constexpr uint32_t kMidiClocksPerStep = 6;

// What the GUI thread is told. A step event is a step that sounded (or would have, muted);
// started is a run that began with step `step` sounding; continued a run resumed where it
// stood, or with step `step` sounding where a Song Position put it; stopped a run that
// ended at `step`.
struct TimelineEvent {
    enum class Kind : uint8_t { step, started, continued, stopped };
    Kind kind = Kind::step;
    uint8_t step = 0;
    // The count of position edits when it happened: the GUI drops what an edit overtook.
    uint32_t generation = 0;
    uint64_t frame = 0;
    // Steady-clock nanoseconds of the device request that rendered it; 0 without a device.
    int64_t renderedAt = 0;
};
using TimelineEvents = WaitFreeQueue<TimelineEvent, 256>;

// A clock or transport byte on its frame of the span (absolute output frame), or a Song
// Position with its value.
inline constexpr uint8_t kMidiSongPosition = 0xF2;
// A Song Position's value from its two data bytes: sixteenths from the song's start.
constexpr uint16_t SongPositionOf(uint8_t low, uint8_t high) {
    return static_cast<uint16_t>((low & 0x7F) | (high & 0x7F) << 7);
}

struct PlacedMidiByte {
    uint64_t frame = 0;
    uint8_t status = 0;
    // On the frame its time or its system gave it; false when it could only be put on a
    // span's first frame (no time line yet, or it came late), which says nothing of when
    // it was sent.
    bool onItsFrame = true;
    uint16_t songPosition = 0;  // 0xF2's sixteenths from the song's start
};

struct TimelineFigures {
    uint64_t bytesOnFrames = 0;  // placed by their system on frames (a JACK client's port)
    uint64_t bytesByTime = 0;    // placed by their arrival time on the output clock's line
    // Placed by time but stamped before the span (or before the byte ahead of them): put on
    // the span's first frame (or the frame of the byte ahead) instead.
    uint64_t lateBytes = 0;
    // The least room a byte placed by time had: its frame less the span's first; INT64_MAX
    // before the first.
    int64_t leastSlackFrames = INT64_MAX;
    uint64_t steps = 0;
    // Voices of steps crowded into one 512-frame piece beyond what a piece holds (a burst of
    // late clock bytes), not started.
    uint64_t droppedStarts = 0;
};

// Following a Link session: four steps a beat, step 0 of the bar on phase 0 of its 4-beat
// quantum, each step on the frame its beat's time falls on. The engine sets `clock` before
// every span (where its frames stand in steady time); the MIDI floor sets `session`.
inline constexpr double kLinkStepsPerBeat = 4.0;
inline constexpr double kLinkMinBpm = 40.0;
inline constexpr double kLinkMaxBpm = 240.0;

struct LinkSpanClock {
    uint64_t frame = 0;      // a frame of the span ...
    int64_t nanos = 0;       // ... and its steady-clock time
    double nanosPerFrame = 1e9 / 48000.0;
};

struct LinkFollow {
    platform::LinkSessionHandle session = nullptr;
    LinkSpanClock clock;
    // Our side of the session's transport: a run is on (armed), and until its first bar
    // begins it waits. The run's steps count from runStartStep, a bar's first.
    bool armed = false;
    bool waitingForBar = false;
    bool resync = true;
    int64_t nextStep = 0;  // the session's step count (beat × 4, on the clamped scale)
    int64_t runStartStep = 0;
    double requestedTempo = 0.0;  // the panel's tempo for the session; 0 = none
    double stepScale = 1.0;       // our tempo over the session's (1 inside 40–240 BPM)
};

// Following a sound server's shared transport (JACK's). The position comes once a period,
// for the period's first frame; the steps are where the transport's frame and tempo put
// them: step k at transport frame k × framesPerStep (rounded), a bar of 16 steps from the
// transport's frame 0, as its master counts bars. Bar, beat and tick are not read for the
// phase: a master counting whole ticks lets them drift behind the frame.
struct TransportFollow {
    // The last position noted, and the output frames of the period it belongs to.
    platform::TransportPosition position;
    uint64_t notedAt = 0;
    uint32_t notedFrames = 0;
    bool noted = false;
    // 0 until the first tempo: the panel's tempo stands in. A position without bar and beat,
    // or with a tempo of 0, keeps the last one.
    double framesPerStep = 0.0;
    double beatsPerMinute = 0.0;  // the transport's last tempo, for the sync line; 0 = none yet
    bool rolling = false;         // as the last span saw it
    uint64_t nextFrame = 0;       // the transport frame the next span should start on
    uint64_t lastIndex = 0;       // steps since the transport's frame 0 of the step last played
};

// --- MIDI out ---

// The General MIDI drum notes of the twelve instruments, by instrument number.
inline constexpr std::array<uint8_t, kStepHitLimit> kDefaultNoteMap{
    40,  // rolling snare: electric snare
    49,  // cymbal 1: crash 1
    57,  // cymbal 2: crash 2
    38,  // snare: acoustic snare
    66,  // timbal 2: low timbale
    42,  // charleston: closed hi-hat
    81,  // triangle: open triangle
    75,  // clave
    77,  // block 2: low wood block
    65,  // timbal 1: high timbale
    76,  // block 1: high wood block
    36,  // bass drum: bass drum 1
};

// What the timeline sends out while it plays: MIDI clock while it leads on its internal tempo
// (24 a beat, 6 a step, on the grid's own frames), Start, Stop and Continue with their song
// position, and the steps' instruments as drum notes on channel 10, each with its note-off a
// short time later. Written into the period's room (AudioPeriod::midiOut); where a period has
// none, the schedule goes on and nothing is written.
struct TimelineMidiOut {
    bool clockOut = false;
    bool notesOut = false;
    std::array<uint8_t, kStepHitLimit> noteMap = kDefaultNoteMap;
    // The period being filled: its room and its first output frame. Set around each fill.
    platform::PeriodMidiOut* room = nullptr;
    uint64_t periodStart = 0;
    uint32_t periodFrames = 0;
    // The next clock of the internal grid: clock c after the anchor is due at
    // anchorFrame + c × framesPerStep / 6.
    uint64_t nextClock = 0;
    bool startDue = false;   // the run switch: song position 0 and Start with the first clock
    bool joinDue = false;    // joining a run: song position and Continue on the next step's clock
    bool stopDue = false;    // Stop on the next span's first frame
    struct NoteOff {
        uint64_t frame = 0;
        uint8_t note = 0;
    };
    // A note-off comes a hundredth of the rate (10 ms) after its note, whatever the tempo.
    std::array<NoteOff, 4 * kStepHitLimit> offs{};  // in frame order
    uint32_t offCount = 0;
    bool offsDue = false;  // a stop: every note-off on the next span's first frame
    // A destination back after it went away: All Notes Off on the notes' channel at the
    // next period written, before its notes.
    bool allNotesOffDue = false;
};

struct StepTimeline {
    StepScore score;
    StepSource source = StepSource::internalTempo;
    bool running = false;
    uint64_t step = 0;  // the step last played; below length
    uint64_t length = kTimelineSteps;
    uint32_t rate = 48000;
    // The internal grid: step k after the anchor is due at anchorFrame + k × framesPerStep.
    // A tempo change takes effect after the step already due, which re-anchors the grid.
    double framesPerStep = 6000.0;
    double nextFramesPerStep = 6000.0;
    double anchorFrame = 0.0;
    uint64_t stepsSinceAnchor = 0;
    // What the next span starts with: nothing, a run from step 0 on its first frame, or a
    // grid whose first step comes a step's time after it (the internal clock taking over).
    enum class Pending : uint8_t { nothing, startRun, startGrid };
    Pending pending = Pending::nothing;
    uint32_t clockTicks = 0;  // MIDI clock bytes since the last step
    // A Start, or a Continue to a Song Position, came on startFrame (on its own frame) and
    // sounded its step; no clock since. A clock sent with it (on its frame, or within a few)
    // is that step's own and counts toward no step.
    bool startClockDue = false;
    uint64_t startFrame = 0;
    // The last Song Position since the last Start or Continue: where the next Continue
    // resumes (its step sounds there), in sixteenths from the song's start.
    bool songPositionDue = false;
    uint16_t songPosition = 0;
    uint32_t generation = 0;
    TimelineFigures figures;
    LinkFollow link;
    TransportFollow transport;
    TimelineMidiOut midiOut;
};

// --- edits, GUI thread (with the engine's mutex held) ---

// A sixteenth at bpm in frames at rate: 120 BPM at 48 kHz is 6 000.
double FramesPerStep(double bpm, uint32_t rate);
// Each edit that moves the position returns the new generation.
// The run switch: the next span plays step 0 on its first frame and the grid starts there.
// Without sounding it (a controller's press has no beat), the run stands at step 0 from the
// next span and step 1 comes a step's time later.
uint32_t StartTimeline(StepTimeline& timeline, bool soundFirstStep = true);
uint32_t StopTimeline(StepTimeline& timeline);
// The step after the one already due comes at the new tempo.
void SetTimelineTempo(StepTimeline& timeline, double bpm);
// A position past the new length goes back to step 0.
uint32_t SetTimelineLength(StepTimeline& timeline, uint64_t length);
// Switching to the internal tempo while running starts its grid at the next span.
void SetTimelineSource(StepTimeline& timeline, StepSource source);
// Clock out switched on during a run joins it at the next step with its song position and
// Continue; switched off during a run it sends Stop, so a follower does not wait on.
void SetTimelineClockOut(StepTimeline& timeline, bool on);
// Notes already sounding still get their note-offs when notes out goes off.
void SetTimelineNotesOut(StepTimeline& timeline, bool on);
// All Notes Off (control change 123) on the notes' channel in the next period that has room
// for MIDI out, ahead of its notes.
void SendTimelineAllNotesOff(StepTimeline& timeline);
// A note outside 0 … 127, or an instrument outside 0 … 11, is refused (false).
bool SetTimelineNote(StepTimeline& timeline, int instrument, int note);
// The MIDI velocity of a line's gain 0 … 1: 1 … 127.
uint8_t NoteVelocity(float gain);

// The panel's tempo for a Link session: committed to the session at the next span.
void RequestLinkTempo(StepTimeline& timeline, double bpm);
// The session the link source follows; null leaves it standing still.
void SetTimelineLinkSession(StepTimeline& timeline, platform::LinkSessionHandle session);

// --- one span, audio thread ---

// The shared transport at the first frame of the period [periodStart, periodStart + frames)
// the device is about to have rendered; null where the device has none, which a span under
// the transport takes for a transport standing still.
void NoteTransport(StepTimeline& timeline, uint64_t periodStart, uint32_t frames,
                   const platform::TransportPosition* position);

// Starts one voice on an output frame; null where nothing may sound (a muted engine).
struct VoiceStarter {
    void (*start)(void* context, int32_t sample, float gain, uint64_t frame) = nullptr;
    void* context = nullptr;
};

// Plays the steps of [spanStart, spanStart + frames): the internal grid's, or those the clock
// and transport bytes (in the order they came, frames inside the span) make due. Each is told
// to `events`, stamped with renderedAt.
void RunTimelineSpan(StepTimeline& timeline, uint64_t spanStart, uint32_t frames,
                     std::span<const PlacedMidiByte> bytes, const VoiceStarter& starter,
                     TimelineEvents& events, int64_t renderedAt);
// Around the pieces of one period: gives the timeline the period's MIDI out room (null for
// none) and its first output frame; the end puts the period's messages in frame order.
void BeginTimelineMidiOut(StepTimeline& timeline, platform::PeriodMidiOut* room, uint64_t periodStart,
                          uint32_t frames);
void EndTimelineMidiOut(StepTimeline& timeline);

}  // namespace quillmark
