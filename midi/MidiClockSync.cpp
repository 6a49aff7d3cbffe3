/*
 * Lets incoming MIDI clock, start, continue and stop messages drive the step sequencer and
 * measures the tempo they carry. OnMidiClock measures each byte, refreshes the displays and
 * advances a step after every kClocksPerStep bytes while running under MIDI sync. The transport
 * handlers zero the same tick count, so steps are counted from the start or continue. Selecting
 * either clock source clears the measurement held in midiClock.
 */
#include "midi/MidiClockSync.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "midi/ClockTempoSpread.h"
#include "midi/MidiPort.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Switches.h"
#include "sequencer/Tempo.h"

namespace quillmark {

MidiClockState midiClock;

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::size_t kSyncLineLimit = 127;

// OnMidiClock also compares this pointer with SteadyCounter to decide whether arrival stamps fit
// the counter in use.
ClockCounter clockCounter = SteadyCounter;
int64_t configuredFrequency = kNanosecondsPerSecond;

// The common end of start, continue and stop.
void ShowTransport(platform::WindowHandle window) {
    RedrawRunSwitch(window);
    UpdateBeatLamp(window);
    platform::PaintWindowNow(window);
}

}  // namespace

int64_t SteadyCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A null counter falls back to SteadyCounter, but the frequency is taken as passed, so it must
// match the counter.
void SetMidiClockCounter(ClockCounter counter, int64_t frequency) {
    clockCounter = counter != nullptr ? counter : SteadyCounter;
    configuredFrequency = frequency;
    midiClock.counterFrequency = frequency;
}

void ResetMidiClockSync() {
    midiClockSync = false;
    midiClock = {};
    // Must follow the clearing of midiClock, which would otherwise wipe the frequency set here.
    SetMidiClockCounter(SteadyCounter, kNanosecondsPerSecond);
    UpdateSyncDisplay();
}

void ResetClockMeasurement() {
    // No tempo readout rounds to -1, so the next clock byte repaints it.
    midiClock.tempoShownTenths = -1;
    midiClock.clockTicks = 0;
    midiClock.clockSeen = false;
    midiClock.midiBpm = 0.0;
    midiClock.lastClockTime = 0;
    midiClock.clockCount = 0;
    midiClock.recentCount = 0;
    midiClock.recentNext = 0;
    ResetClockByteLine(midiClock.byteLine);
    ResetClockTempoSpread(clockTempoSpread);
}

void RepaintTempoReadout(platform::WindowHandle window) {
    if (!platform::WindowExists(window)) return;
    InvalidateTempoReadout(window);
    platform::PaintWindowNow(window);
}

void SelectInternalClock(platform::WindowHandle window) {
    midiClockSync = false;
    ResetClockMeasurement();
    SyncStepClock(window);
    UpdateSyncDisplay();
    RepaintTempoReadout(window);
}

// The flag changes before the display calls because they read it to choose the tempo. The running
// flag stays as it was, so a running sequence goes on with the incoming clocks.
void SelectMidiClock(platform::WindowHandle window) {
    midiClockSync = true;
    ResetClockMeasurement();
    StopStepClock();
    UpdateSyncDisplay();
    RepaintTempoReadout(window);
}

namespace {

// Records the end of the hand-over the previous byte closed; the oldest end still held.
ClockMark KeepHandOverEnd(MidiClockState& state, const ClockMark& end) {
    const std::size_t capacity = state.recentEnds.size();
    state.recentEnds[state.recentNext] = end;
    state.recentNext = static_cast<uint32_t>((state.recentNext + 1) % capacity);
    if (state.recentCount < capacity) ++state.recentCount;
    // Once the ring is full, the slot about to be overwritten is the oldest. On the first call the
    // result is the end just stored.
    return state.recentCount < capacity ? state.recentEnds[0] : state.recentEnds[state.recentNext];
}

}  // namespace

// Measures tempo between the last bytes of hand-overs, since bytes delivered together have nearly
// equal times that say nothing about their spacing. The tempo is the clocks between the oldest and
// newest ends over the time between them: 24 clocks in 0.5 s, at 24 a beat, give 60 * 24 / (0.5 *
// 24) = 120 BPM. The first result is taken whole and later ones are blended in by kClockSmoothing.
void MeasureClockByte(MidiClockState& state, int64_t now) {
    if (state.counterFrequency <= 0) state.counterFrequency = configuredFrequency;
    const uint64_t clocks = state.clockCount++;
    // A last time of 0 means no byte yet, so the first byte only sets the starting point.
    if (state.lastClockTime > 0 && state.counterFrequency > 0) {
        const double frequency = static_cast<double>(state.counterFrequency);
        const double dt = static_cast<double>(now - state.lastClockTime) / frequency;
        // Closer bytes belong to the same hand-over and only move the count and last time. If
        // bytes 0, 1 and 2 come together and byte 3 after a gap, the end recorded is byte 2's time
        // with count 2.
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

void OnMidiClock(platform::WindowHandle window, std::optional<StepDueTime> arrived) {
    const int64_t handled = clockCounter();
    std::optional<int64_t> stamp;
    if (arrived) stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(arrived->time_since_epoch()).count();
    // Arrival stamps are steady-clock nanoseconds, so with another counter installed the handling
    // time is used to keep units and origin consistent.
    MeasureClockByte(midiClock, stamp && clockCounter == SteadyCounter ? *stamp : handled);
    std::optional<StepDueTime> due;
    if (stamp) due = StepDueTime{std::chrono::nanoseconds{ClockByteDue(midiClock.byteLine, *stamp)}};
    // Comes after the measurement above, because it records the tempo with this byte included.
    RecordClockTempo(clockTempoSpread, handled, midiClock);
    midiClock.clockSeen = true;
    UpdateSyncDisplay();
    // Painted when what it shows changes, so a burst of clock bytes costs no burst of paints.
    const long shown = std::lround(TempoShown() * 10.0);
    if (shown != midiClock.tempoShownTenths) {
        midiClock.tempoShownTenths = shown;
        RepaintTempoReadout(window);
    }
    // The order of the tests matters: ticks are counted only while synced and running, so bytes
    // received when stopped bring no step nearer.
    if (midiClockSync && running && ++midiClock.clockTicks >= kClocksPerStep) {
        midiClock.clockTicks = 0;
        AdvanceStep(window, due);
    }
}

// Step 0 is triggered at once rather than by the first clock byte, unless patternView is set. With
// the tick count at zero, the next step follows after kClocksPerStep clocks.
void OnMidiStart(platform::WindowHandle window, std::optional<StepDueTime> arrived) {
    if (!midiClockSync) return;
    running = true;
    midiClock.clockTicks = 0;
    currentStep = 0;
    if (!patternView) {
        TriggerStep(0, arrived);
        RedrawStepColumn(window, 0);
    }
    StopStepClock();
    ShowTransport(window);
}

// Unlike a start, this keeps currentStep, and the next step comes after a full kClocksPerStep
// clocks.
void OnMidiContinue(platform::WindowHandle window) {
    if (!midiClockSync) return;
    running = true;
    midiClock.clockTicks = 0;
    // The step where the stop left the counter has sounded already.
    if (!patternView) RedrawStepColumn(window, currentStep);
    StopStepClock();
    ShowTransport(window);
}

void OnMidiStop(platform::WindowHandle window) {
    // A stop while already stopped changes nothing. currentStep is not set back, which lets a
    // continue resume from it.
    if (!midiClockSync || !running) return;
    const uint64_t step = currentStep;
    running = false;
    midiClock.clockTicks = 0;
    StopStepClock();
    if (!patternView) RedrawStepColumn(window, step);
    ShowTransport(window);
}

void UpdateSyncDisplay() {
    const double tempo = midiClockSync ? midiClock.midiBpm : tempoBpm;
    char line[kSyncLineLimit + 1];
    if (!midiClockSync) {
        std::snprintf(line, sizeof line, "SYNC: INTERNAL BPM: %.2f", tempo);
    } else if (midiClock.clockSeen && tempo > 0.0) {
        std::snprintf(line, sizeof line, "SYNC: MIDI CLOCK BPM: %.2f", tempo);
    } else {
        std::snprintf(line, sizeof line, "SYNC: MIDI CLOCK Waiting for clock...");
    }
    midiClock.syncLine = WidenAscii(line);
    if (midiWindowViews.showSync != nullptr) midiWindowViews.showSync(midiClockSync, midiClock.syncLine);
}

double TempoShown() {
    // Before a clock tempo is known the readout falls back to tempoBpm instead of showing zero.
    if (midiClockSync && midiClock.clockSeen && midiClock.midiBpm > 0.0) return midiClock.midiBpm;
    return tempoBpm;
}

bool TempoFollowsMidiClock() { return midiClockSync; }

}  // namespace quillmark
