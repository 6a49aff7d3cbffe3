/*
 * Switches the step source, measures the tempo of incoming clock bytes and keeps the sync line and
 * tempo read-out in agreement with both. A clock byte goes through OnMidiClock into the
 * measurement, then into the spread statistics, then to the display; the shared transport is
 * polled by ShowJackTransport instead. Every path leaves its result in the MIDI part's clock
 * state, from which UpdateSyncDisplay and TempoShown pick the value that fits the current source.
 * A change of source clears the measurement first, so no tempo from an earlier source is shown.
 */
#include "midi/MidiClockSync.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "audio/AudioEngine.h"
#include "midi/ClockTempoSpread.h"
#include "midi/LinkSync.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "midi/SettingsFile.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"
#include "sequencer/Tempo.h"

namespace quillmark {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::size_t kSyncLineLimit = 127;
constexpr char16_t kTimebaseMasterKey[] = u"JackTimebaseMaster";

enum class Remember : bool { no, yes };

void ChooseSource(MidiPart& midi, platform::WindowHandle window, StepSource source, const char16_t* name,
                  Remember remember) {
    // Has to come before the assignment: leaving Link sets the source back to the internal tempo,
    // which would overwrite the new choice.
    LeaveLink(midi);
    midi.sequencer.transport.source = source;
    midi.midiClock.transportRolling = false;
    midi.midiClock.transportBpm = 0.0;
    ResetClockMeasurement(midi);
    PassClockSource(midi.sequencer, window);
    if (remember == Remember::yes) WriteSetting(midi, kSyncSection, kSyncSourceKey, name);
    UpdateSyncDisplay(midi);
    RepaintTempoReadout(window);
}

}  // namespace

int64_t SteadyCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetMidiClockCounter(MidiPart& midi, ClockCounter counter, int64_t frequency) {
    // OnMidiClock compares this pointer with SteadyCounter to decide whether arrival stamps can be
    // used, so a null counter is replaced by that very function.
    midi.clockCounter = counter != nullptr ? counter : SteadyCounter;
    midi.midiClock.counterFrequency = frequency;
}

// The counter's frequency stays, since it belongs to the counter and not to the measurement. The
// old hand-over ends stay in the ring too, but with a count of 0 they are overwritten before they
// are read.
void ResetClockMeasurement(MidiPart& midi) {
    MidiClockState& clock = midi.midiClock;
    clock.tempoShownTenths = -1;
    clock.clockSeen = false;
    clock.midiBpm = 0.0;
    clock.lastClockTime = 0;
    clock.clockCount = 0;
    clock.recentCount = 0;
    clock.recentNext = 0;
    ResetClockTempoSpread(midi.clockTempoSpread);
}

void RepaintTempoReadout(platform::WindowHandle window) {
    if (!platform::WindowExists(window)) return;
    InvalidateTempoReadout(window);
    platform::PaintWindowNow(window);
}

void SelectInternalClock(MidiPart& midi, platform::WindowHandle window) {
    ChooseSource(midi, window, StepSource::internalTempo, u"internal", Remember::yes);
}

void SelectMidiClock(MidiPart& midi, platform::WindowHandle window) {
    ChooseSource(midi, window, StepSource::midiClock, u"midi", Remember::yes);
}

void SelectJackTransport(MidiPart& midi, platform::WindowHandle window) {
    ChooseSource(midi, window, StepSource::jackTransport, u"jack", Remember::yes);
}

bool JackTransportAvailable(const MidiPart& midi) { return midi.sequencer.sound.audioEngine.OutputSharesTransport(); }

bool SetJackTimebaseMaster(MidiPart& midi, bool master) {
    const bool now = midi.sequencer.sound.audioEngine.SetTimebaseMaster(master);
    WriteSetting(midi, kSyncSection, kTimebaseMasterKey, master ? u"1" : u"0");
    return now;
}

bool JackTimebaseMasterWanted(const MidiPart& midi) { return midi.sequencer.sound.audioEngine.WantsTimebaseMaster(); }

void RestoreSyncSettings(MidiPart& midi, platform::WindowHandle window) {
    // The comparison is false for a missing setting, which leaves the engine's timebase role
    // untouched.
    if (ReadSetting(kSyncSection, kTimebaseMasterKey) == std::u16string(u"1")) {
        midi.sequencer.sound.audioEngine.SetTimebaseMaster(true);
    }
    const std::optional<std::u16string> source = ReadSetting(kSyncSection, kSyncSourceKey);
    if (source == std::u16string(u"midi")) {
        // Not remembered again, as the value has just been read from the settings.
        ChooseSource(midi, window, StepSource::midiClock, u"midi", Remember::no);
    } else if (source == std::u16string(u"jack")) {
        ChooseSource(midi, window, StepSource::jackTransport, u"jack", Remember::no);
    } else if (source == std::u16string(u"link")) {
        RestoreSyncSource(midi, window);
    }
}

void ShowJackTransport(MidiPart& midi, platform::WindowHandle window) {
    if (midi.sequencer.transport.source != StepSource::jackTransport) return;
    struct Seen {
        bool rolling;
        double bpm;
    };
    const Seen seen = midi.sequencer.sound.audioEngine.EditTimeline([](const StepTimeline& t) {
        // While the transport gives no step length, the timeline's own next one stands in, which
        // also keeps the division below from meeting zero there.
        const double framesPerStep = t.transport.framesPerStep > 0.0 ? t.transport.framesPerStep : t.nextFramesPerStep;
        // Four steps make a beat: at 48000 frames a second and 6000 frames a step, 48000 * 60 / (4
        // * 6000) = 120 BPM.
        return Seen{t.transport.rolling, static_cast<double>(t.rate) * 60.0 / (4.0 * framesPerStep)};
    });
    MidiClockState& clock = midi.midiClock;
    const double bpm = seen.rolling ? seen.bpm : 0.0;
    // Compared in the hundredths the sync line prints: 120.001 and 120.004 both round to 12000, so
    // the timer causes no repaint for a change nobody could see.
    if (seen.rolling == clock.transportRolling && std::lround(bpm * 100.0) == std::lround(clock.transportBpm * 100.0)) {
        return;
    }
    clock.transportRolling = seen.rolling;
    clock.transportBpm = bpm;
    UpdateSyncDisplay(midi);
    RepaintTempoReadout(window);
}

namespace {

// Records the end of the hand-over the previous byte closed; the oldest end still held.
ClockMark KeepHandOverEnd(MidiClockState& state, const ClockMark& end) {
    const std::size_t capacity = state.recentEnds.size();
    state.recentEnds[state.recentNext] = end;
    state.recentNext = static_cast<uint32_t>((state.recentNext + 1) % capacity);
    if (state.recentCount < capacity) ++state.recentCount;
    // Until the ring is full the oldest end is in slot 0. Once it is full, recentNext has just
    // moved on to the slot to be overwritten next, which holds the oldest. The 97 slots thus span
    // 96 hand-overs.
    return state.recentCount < capacity ? state.recentEnds[0] : state.recentEnds[state.recentNext];
}

}  // namespace

void MeasureClockByte(MidiClockState& state, int64_t now) {
    // A counter without a frequency is taken for the steady clock's nanoseconds.
    if (state.counterFrequency <= 0) state.counterFrequency = kNanosecondsPerSecond;
    // Holds the number of bytes before this one, so the previous byte's number is clocks - 1.
    // Bytes inside a burst are counted too; otherwise the tempo across a hand-over would read too
    // low.
    const uint64_t clocks = state.clockCount++;
    if (state.lastClockTime > 0) {
        const double frequency = static_cast<double>(state.counterFrequency);
        const double dt = static_cast<double>(now - state.lastClockTime) / frequency;
        // A byte closer than 0.1 ms to the previous one belongs to the same hand-over: it is
        // counted and becomes the last time below, but gives no new tempo.
        if (dt > kClockBurstSeconds) {
            // A new hand-over: the previous byte ended the last one.
            const ClockMark newest{state.lastClockTime, clocks - 1};
            const ClockMark oldest = KeepHandOverEnd(state, newest);
            // Until two ends are known, this byte stands in for the newest.
            const ClockMark end = state.recentCount >= 2 ? newest : ClockMark{now, clocks};
            const double span = static_cast<double>(end.time - oldest.time) / frequency;
            if (span > 0.0) {
                // For example 96 bytes across 2 seconds: 60 * 96 / (2 * 24) = 120 BPM.
                const double instant = 60.0 * static_cast<double>(end.clocks - oldest.clocks) / (span * kClocksPerBeat);
                // The first reading is taken whole, so the tempo need not climb from 0. Later ones
                // move it by 12 %: 120 with a new reading of 130 becomes 105.6 + 15.6 = 121.2.
                state.midiBpm = state.midiBpm > 0.0 ? state.midiBpm * (1.0 - kClockSmoothing) + instant * kClockSmoothing
                                                    : instant;
            }
        }
    }
    // Set for every byte, so when the next hand-over begins this is the time of the last byte of
    // the one before.
    state.lastClockTime = now;
}

void OnMidiClock(MidiPart& midi, platform::WindowHandle window, std::optional<MessageTime> arrived) {
    MidiClockState& clock = midi.midiClock;
    const int64_t handled = midi.clockCounter();
    std::optional<int64_t> stamp;
    if (arrived) stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(arrived->time_since_epoch()).count();
    // Arrival stamps are nanoseconds, so they can be mixed with neither the ticks nor the
    // frequency of another counter; with one of those the handling time is measured.
    MeasureClockByte(clock, stamp && midi.clockCounter == SteadyCounter ? *stamp : handled);
    // Needs the tempo this byte has just produced, so it follows the measurement.
    RecordClockTempo(midi.clockTempoSpread, handled, clock);
    clock.clockSeen = true;
    UpdateSyncDisplay(midi);
    // Painted when what it shows changes, so a burst of clock bytes costs no burst of paints.
    const long shown = std::lround(TempoShown(midi) * 10.0);
    if (shown != clock.tempoShownTenths) {
        clock.tempoShownTenths = shown;
        RepaintTempoReadout(window);
    }
}

void UpdateSyncDisplay(MidiPart& midi) {
    MidiClockState& clock = midi.midiClock;
    const bool midiClockSync = midi.sequencer.transport.source == StepSource::midiClock;
    const double tempo = midiClockSync ? clock.midiBpm : midi.sequencer.panel.tempoBpm;
    char line[kSyncLineLimit + 1];
    if (midi.sequencer.transport.source == StepSource::link) {
        FormatLinkSyncLine(midi, line, sizeof line);
    } else if (midi.sequencer.transport.source == StepSource::jackTransport) {
        if (clock.transportRolling && clock.transportBpm > 0.0) {
            std::snprintf(line, sizeof line, "SYNC: JACK TRANSPORT BPM: %.2f", clock.transportBpm);
        } else {
            std::snprintf(line, sizeof line, "SYNC: JACK TRANSPORT Waiting for transport...");
        }
    } else if (!midiClockSync) {
        std::snprintf(line, sizeof line, "SYNC: INTERNAL BPM: %.2f", tempo);
    } else if (clock.clockSeen && tempo > 0.0) {
        std::snprintf(line, sizeof line, "SYNC: MIDI CLOCK BPM: %.2f", tempo);
    } else {
        std::snprintf(line, sizeof line, "SYNC: MIDI CLOCK Waiting for clock...");
    }
    // The line is kept in the state even when no view is attached, so it can still be read from
    // there.
    clock.syncLine = WidenAscii(line);
    if (midi.midiWindowViews.showSync) midi.midiWindowViews.showSync(midiClockSync, clock.syncLine);
}

// Falls back to the panel's tempo until the chosen source has a tempo of its own, so the read-out
// is never blank or 0 while waiting for a first measurement or a rolling transport.
double TempoShown(const MidiPart& midi) {
    const MidiClockState& clock = midi.midiClock;
    const StepSource source = midi.sequencer.transport.source;
    if (source == StepSource::midiClock && clock.clockSeen && clock.midiBpm > 0.0) return clock.midiBpm;
    if (source == StepSource::jackTransport && clock.transportRolling && clock.transportBpm > 0.0) {
        return clock.transportBpm;
    }
    return midi.sequencer.panel.tempoBpm;
}

// Goes by the chosen source alone, so it is already true while TempoShown still returns the
// panel's tempo.
bool TempoFollowsExternalClock(const MidiPart& midi) {
    return midi.sequencer.transport.source != StepSource::internalTempo;
}

}  // namespace quillmark
