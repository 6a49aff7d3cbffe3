#include "midi/MidiClockSync.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "midi/MidiPort.h"
#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Switches.h"

namespace quillmark {

MidiClockState midiClock;

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::size_t kSyncLineLimit = 127;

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

void SetMidiClockCounter(ClockCounter counter, int64_t frequency) {
    clockCounter = counter != nullptr ? counter : SteadyCounter;
    configuredFrequency = frequency;
    midiClock.counterFrequency = frequency;
}

void ResetMidiClockSync() {
    midiClockSync = false;
    midiClock = {};
    SetMidiClockCounter(SteadyCounter, kNanosecondsPerSecond);
    UpdateSyncDisplay();
}

void ResetClockMeasurement() {
    midiClock.tempoShownTenths = -1;
    midiClock.clockTicks = 0;
    midiClock.clockSeen = false;
    midiClock.midiBpm = 0.0;
    midiClock.lastClockTime = 0;
}

void RepaintTempoReadout(platform::WindowHandle window) {
    if (!platform::WindowExists(window)) return;
    platform::InvalidateWindowRect(window, GrowRect(TopBarLayout(platform::ClientSize(window).width).tempo, 2));
    platform::PaintWindowNow(window);
}

void SelectInternalClock(platform::WindowHandle window) {
    midiClockSync = false;
    ResetClockMeasurement();
    SyncStepClock(window);
    UpdateSyncDisplay();
    RepaintTempoReadout(window);
}

void SelectMidiClock(platform::WindowHandle window) {
    midiClockSync = true;
    ResetClockMeasurement();
    StopStepClock();
    UpdateSyncDisplay();
    RepaintTempoReadout(window);
}

void OnMidiClock(platform::WindowHandle window) {
    const int64_t now = clockCounter();
    if (midiClock.counterFrequency <= 0) midiClock.counterFrequency = configuredFrequency;
    if (midiClock.lastClockTime > 0 && midiClock.counterFrequency > 0) {
        const double dt =
            static_cast<double>(now - midiClock.lastClockTime) / static_cast<double>(midiClock.counterFrequency);
        if (dt > kClockBurstSeconds) {
            const double instant = 60.0 / (dt * kClocksPerBeat);
            midiClock.midiBpm = midiClock.midiBpm > 0.0
                                    ? midiClock.midiBpm * (1.0 - kClockSmoothing) + instant * kClockSmoothing
                                    : instant;
        }
    }
    midiClock.lastClockTime = now;
    midiClock.clockSeen = true;
    UpdateSyncDisplay();
    // Painted when what it shows changes, so a burst of clock bytes costs no burst of paints.
    const long shown = std::lround(TempoShown() * 10.0);
    if (shown != midiClock.tempoShownTenths) {
        midiClock.tempoShownTenths = shown;
        RepaintTempoReadout(window);
    }
    if (midiClockSync && running && ++midiClock.clockTicks >= kClocksPerStep) {
        midiClock.clockTicks = 0;
        AdvanceStep(window);
    }
}

void OnMidiStart(platform::WindowHandle window) {
    if (!midiClockSync) return;
    running = true;
    midiClock.clockTicks = 0;
    currentStep = 0;
    if (!patternView) {
        TriggerStep(0);
        RedrawStepColumn(window, 0);
    }
    StopStepClock();
    ShowTransport(window);
}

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
}

double TempoShown() {
    if (midiClockSync && midiClock.clockSeen && midiClock.midiBpm > 0.0) return midiClock.midiBpm;
    return tempoBpm;
}

bool TempoFollowsMidiClock() { return midiClockSync; }

}  // namespace quillmark
