#pragma once
// Following an external MIDI clock: the choice of step source, the tempo measured from the
// clock bytes (24 a quarter note, one step every sixth), and the start, continue and stop
// bytes. midiClockSync itself lives with the transport (sequencer/StepPlayback.h); the
// state here is the MIDI part's (midi/MidiPart.h). GUI thread only.

#include <array>
#include <optional>
#include <cstdint>
#include <string>

#include "midi/ClockByteLine.h"
#include "platform/Window.h"
#include "sequencer/StepPlayback.h"

namespace quillmark {

struct MidiPart;

inline constexpr uint32_t kClocksPerStep = 6;
inline constexpr double kClocksPerBeat = 24.0;
// Weight of the newest interval in the measured tempo.
inline constexpr double kClockSmoothing = 0.12;
// Intervals shorter than this come from a queue handing over several bytes at once, not
// from the clock; they bring no new measurement.
inline constexpr double kClockBurstSeconds = 0.0001;
// Each measurement spans up to this many hand-overs (a bar and more). Drivers hand bytes over
// once per period (10.67 ms under JACK at 512 frames), so single intervals at 133 BPM read
// 117 or 234 BPM, and smoothing those readings would settle near 145; across the window the
// hand-over's error is under 0.6 %, and the smoothing evens out the rest. Only the last byte
// of a hand-over is on time (the others came earlier), so the window runs between such ends.
inline constexpr uint32_t kClockWindow = 96;

struct ClockMark {
    int64_t time = 0;     // counter value
    uint64_t clocks = 0;  // clock bytes before this one since the reset
};

struct MidiClockState {
    bool clockSeen = false;
    double midiBpm = 0.0;        // 0 = none measured yet
    int64_t lastClockTime = 0;   // counter value at the previous clock byte; 0 = none
    uint32_t clockTicks = 0;     // clock bytes since the last step, 0..5
    uint64_t clockCount = 0;   // clock bytes since the reset
    // The last bytes of the latest hand-overs; a ring, oldest at recentNext once full.
    std::array<ClockMark, kClockWindow + 1> recentEnds{};
    uint32_t recentCount = 0;  // how many are held, 0..kClockWindow + 1
    uint32_t recentNext = 0;   // where the next one goes
    int64_t counterFrequency = 1'000'000'000;  // counter ticks per second
    ClockByteLine byteLine;        // the latest arrival stamps, for when each byte was due
    std::u16string syncLine;     // what the device window's sync line shows
    long tempoShownTenths = -1;  // the read-out as last painted, in tenths of a BPM
};

// The monotonic counter the intervals are measured on; tests put their own in.
using ClockCounter = int64_t (*)();
// The steady clock in nanoseconds (the default counter).
int64_t SteadyCounter();
void SetMidiClockCounter(MidiPart& midi, ClockCounter counter, int64_t frequency);

// Forgets the measurement: no clock seen, no tempo, no previous byte, no ticks.
void ResetClockMeasurement(MidiPart& midi);

void SelectInternalClock(MidiPart& midi, platform::WindowHandle window);
void SelectMidiClock(MidiPart& midi, platform::WindowHandle window);

// Takes one clock byte at `now` (counter ticks) into a tempo measurement: the interval, the
// hand-over ends, the smoothed tempo.
void MeasureClockByte(MidiClockState& state, int64_t now);
// `arrived`: when the MIDI thread received the byte. With the steady clock as counter the
// tempo is measured on it; the step a start completes is due then, the step a clock byte
// completes when the line through the latest clock stamps puts that byte.
void OnMidiClock(MidiPart& midi, platform::WindowHandle window, std::optional<StepDueTime> arrived = std::nullopt);
void OnMidiStart(MidiPart& midi, platform::WindowHandle window, std::optional<StepDueTime> arrived = std::nullopt);
void OnMidiContinue(MidiPart& midi, platform::WindowHandle window);
void OnMidiStop(MidiPart& midi, platform::WindowHandle window);

// Brings the sync line (and, once it exists, the device window's sync buttons) up to date.
void UpdateSyncDisplay(MidiPart& midi);

// What the top bar's tempo read-out shows: the measured tempo while it rules, else the
// panel's; and whether it rules (shown green).
double TempoShown(const MidiPart& midi);
bool TempoFollowsMidiClock(const MidiPart& midi);

// Repaints the top bar's tempo read-out at once.
void RepaintTempoReadout(platform::WindowHandle window);

}  // namespace quillmark
