#include "midi/MidiClockSync.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "midi/ClockTempoSpread.h"
#include "midi/LinkSync.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"
#include "sequencer/Tempo.h"

namespace quillmark {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::size_t kSyncLineLimit = 127;

}  // namespace

int64_t SteadyCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetMidiClockCounter(MidiPart& midi, ClockCounter counter, int64_t frequency) {
    midi.clockCounter = counter != nullptr ? counter : SteadyCounter;
    midi.midiClock.counterFrequency = frequency;
}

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
    LeaveLink(midi, u"internal");
    midi.sequencer.transport.midiClockSync = false;
    ResetClockMeasurement(midi);
    PassClockSource(midi.sequencer, window);
    UpdateSyncDisplay(midi);
    RepaintTempoReadout(window);
}

void SelectMidiClock(MidiPart& midi, platform::WindowHandle window) {
    LeaveLink(midi, u"midi");
    midi.sequencer.transport.midiClockSync = true;
    ResetClockMeasurement(midi);
    PassClockSource(midi.sequencer, window);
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
    return state.recentCount < capacity ? state.recentEnds[0] : state.recentEnds[state.recentNext];
}

}  // namespace

void MeasureClockByte(MidiClockState& state, int64_t now) {
    // A counter without a frequency is taken for the steady clock's nanoseconds.
    if (state.counterFrequency <= 0) state.counterFrequency = kNanosecondsPerSecond;
    const uint64_t clocks = state.clockCount++;
    if (state.lastClockTime > 0) {
        const double frequency = static_cast<double>(state.counterFrequency);
        const double dt = static_cast<double>(now - state.lastClockTime) / frequency;
        if (dt > kClockBurstSeconds) {
            // A new hand-over: the previous byte ended the last one.
            const ClockMark newest{state.lastClockTime, clocks - 1};
            const ClockMark oldest = KeepHandOverEnd(state, newest);
            // Until two ends are known, this byte stands in for the newest.
            const ClockMark end = state.recentCount >= 2 ? newest : ClockMark{now, clocks};
            const double span = static_cast<double>(end.time - oldest.time) / frequency;
            if (span > 0.0) {
                const double instant = 60.0 * static_cast<double>(end.clocks - oldest.clocks) / (span * kClocksPerBeat);
                state.midiBpm = state.midiBpm > 0.0 ? state.midiBpm * (1.0 - kClockSmoothing) + instant * kClockSmoothing
                                                    : instant;
            }
        }
    }
    state.lastClockTime = now;
}

void OnMidiClock(MidiPart& midi, platform::WindowHandle window, std::optional<MessageTime> arrived) {
    MidiClockState& clock = midi.midiClock;
    const int64_t handled = midi.clockCounter();
    std::optional<int64_t> stamp;
    if (arrived) stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(arrived->time_since_epoch()).count();
    MeasureClockByte(clock, stamp && midi.clockCounter == SteadyCounter ? *stamp : handled);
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
    const bool midiClockSync = midi.sequencer.transport.midiClockSync;
    const double tempo = midiClockSync ? clock.midiBpm : midi.sequencer.panel.tempoBpm;
    char line[kSyncLineLimit + 1];
    if (midi.sequencer.transport.linkSync) {
        FormatLinkSyncLine(midi, line, sizeof line);
    } else if (!midiClockSync) {
        std::snprintf(line, sizeof line, "SYNC: INTERNAL BPM: %.2f", tempo);
    } else if (clock.clockSeen && tempo > 0.0) {
        std::snprintf(line, sizeof line, "SYNC: MIDI CLOCK BPM: %.2f", tempo);
    } else {
        std::snprintf(line, sizeof line, "SYNC: MIDI CLOCK Waiting for clock...");
    }
    clock.syncLine = WidenAscii(line);
    if (midi.midiWindowViews.showSync) midi.midiWindowViews.showSync(midiClockSync, clock.syncLine);
}

double TempoShown(const MidiPart& midi) {
    const MidiClockState& clock = midi.midiClock;
    if (midi.sequencer.transport.midiClockSync && clock.clockSeen && clock.midiBpm > 0.0) return clock.midiBpm;
    return midi.sequencer.panel.tempoBpm;
}

bool TempoFollowsMidiClock(const MidiPart& midi) {
    return midi.sequencer.transport.midiClockSync || midi.sequencer.transport.linkSync;
}

}  // namespace quillmark
