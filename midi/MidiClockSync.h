#pragma once
// Following an external MIDI clock: the choice of step source and the tempo measured from
// the clock bytes (24 a quarter note), for the read-out and the sync line. The steps, and
// what start, continue and stop do, are the engine's timeline's, which gets each byte on its
// frame (audio/StepTimeline.h). The source chosen lives with the transport
// (sequencer/StepPlayback.h); the state here is the MIDI part's (midi/MidiPart.h). GUI
// thread only.

#include <array>
#include <optional>
#include <cstdint>
#include <string>

#include "platform/Window.h"
#include "sequencer/AppMessages.h"

namespace quillmark {

struct MidiPart;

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
    uint64_t clockCount = 0;   // clock bytes since the reset
    // The last bytes of the latest hand-overs; a ring, oldest at recentNext once full.
    std::array<ClockMark, kClockWindow + 1> recentEnds{};
    uint32_t recentCount = 0;  // how many are held, 0..kClockWindow + 1
    uint32_t recentNext = 0;   // where the next one goes
    int64_t counterFrequency = 1'000'000'000;  // counter ticks per second
    std::u16string syncLine;     // what the device window's sync line shows
    // The shared transport as the sync line last showed it: rolling, and the tempo it
    // rolls at (0 = none known).
    bool transportRolling = false;
    double transportBpm = 0.0;
    long tempoShownTenths = -1;  // the read-out as last painted, in tenths of a BPM
};

// The monotonic counter the intervals are measured on; tests put their own in.
using ClockCounter = int64_t (*)();
// The steady clock in nanoseconds (the default counter).
int64_t SteadyCounter();
void SetMidiClockCounter(MidiPart& midi, ClockCounter counter, int64_t frequency);

// Forgets the measurement: no clock seen, no tempo, no previous byte.
void ResetClockMeasurement(MidiPart& midi);

// Each choice is remembered in the settings file (section "Sync", key "Source").
void SelectInternalClock(MidiPart& midi, platform::WindowHandle window);
void SelectMidiClock(MidiPart& midi, platform::WindowHandle window);
// The sound server's shared transport: the steps and the tempo are the transport's while it
// rolls (audio/StepTimeline.h); nothing plays while it stands still or no output shares it.
void SelectJackTransport(MidiPart& midi, platform::WindowHandle window);
// Whether the output is our JACK client, which shares the server's transport.
bool JackTransportAvailable(const MidiPart& midi);
// Gives the server's transport the panel's tempo (as its timebase master) or gives that up;
// the wish is remembered ("JackTimebaseMaster") and holds for every output opened. True
// when the output is master now.
bool SetJackTimebaseMaster(MidiPart& midi, bool master);
bool JackTimebaseMasterWanted(const MidiPart& midi);
// The choices above as the settings file holds them, at start-up, once the output is open.
void RestoreSyncSettings(MidiPart& midi, platform::WindowHandle window);
// Under the transport, on the playhead timer: the sync line and the tempo read-out follow
// whether it rolls and at what tempo.
void ShowJackTransport(MidiPart& midi, platform::WindowHandle window);

// Takes one clock byte at `now` (counter ticks) into a tempo measurement: the interval, the
// hand-over ends, the smoothed tempo.
void MeasureClockByte(MidiClockState& state, int64_t now);
// `arrived`: when the MIDI thread received the byte; with the steady clock as counter the
// tempo is measured on it.
void OnMidiClock(MidiPart& midi, platform::WindowHandle window, std::optional<MessageTime> arrived = std::nullopt);

// Brings the sync line (and, once it exists, the device window's sync buttons) up to date.
void UpdateSyncDisplay(MidiPart& midi);

// What the top bar's tempo read-out shows: the measured tempo while it rules, else the
// panel's; and whether it rules (shown green).
double TempoShown(const MidiPart& midi);
bool TempoFollowsExternalClock(const MidiPart& midi);

// Repaints the top bar's tempo read-out at once.
void RepaintTempoReadout(platform::WindowHandle window);

}  // namespace quillmark
