#pragma once
// Following an external MIDI clock: the choice of step source, the tempo measured from the
// clock bytes (24 a quarter note, one step every sixth), and the start, continue and stop
// bytes. midiClockSync itself lives with the transport (sequencer/StepPlayback.h). GUI
// thread only.

#include <cstdint>
#include <string>

#include "platform/Window.h"

namespace quillmark {

inline constexpr uint32_t kClocksPerStep = 6;
inline constexpr double kClocksPerBeat = 24.0;
// Weight of the newest interval in the measured tempo.
inline constexpr double kClockSmoothing = 0.12;
// Intervals shorter than this come from a queue handing over several bytes at once, not
// from the clock; they are not measured.
inline constexpr double kClockBurstSeconds = 0.0001;

struct MidiClockState {
    bool clockSeen = false;
    double midiBpm = 0.0;        // 0 = none measured yet
    int64_t lastClockTime = 0;   // counter value at the previous clock byte; 0 = none
    uint32_t clockTicks = 0;     // clock bytes since the last step, 0..5
    int64_t counterFrequency = 0;  // counter ticks per second
    std::u16string syncLine;     // what the device window's sync line shows
    long tempoShownTenths = -1;  // the read-out as last painted, in tenths of a BPM
};

extern MidiClockState midiClock;

// The monotonic counter the intervals are measured on; tests put their own in.
using ClockCounter = int64_t (*)();
void SetMidiClockCounter(ClockCounter counter, int64_t frequency);
// The steady clock in nanoseconds (the default counter).
int64_t SteadyCounter();

// Internal source, nothing measured, the steady clock as counter.
void ResetMidiClockSync();
// Forgets the measurement: no clock seen, no tempo, no previous byte, no ticks.
void ResetClockMeasurement();

void SelectInternalClock(platform::WindowHandle window);
void SelectMidiClock(platform::WindowHandle window);

void OnMidiClock(platform::WindowHandle window);
void OnMidiStart(platform::WindowHandle window);
void OnMidiContinue(platform::WindowHandle window);
void OnMidiStop(platform::WindowHandle window);

// Brings the sync line (and, once it exists, the device window's sync buttons) up to date.
void UpdateSyncDisplay();

// What the top bar's tempo read-out shows: the measured tempo while it rules, else the
// panel's; and whether it rules (shown green).
double TempoShown();
bool TempoFollowsMidiClock();

// Repaints the top bar's tempo read-out at once.
void RepaintTempoReadout(platform::WindowHandle window);

}  // namespace quillmark
