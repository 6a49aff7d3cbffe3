#pragma once
// The internal time base: one worker thread that waits for each sixteenth note of the tempo
// and posts WM_APP_STEP to the main window. It never touches the sequencer itself.
// Sections: deadline arithmetic · the clock · operations (GUI thread).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

// --- deadline arithmetic, pure so it can be tested without waiting ---

using ClockTime = std::chrono::steady_clock::time_point;

// The waits are bounded so a far deadline (a tempo near 0) is measured again once a day.
inline constexpr std::chrono::milliseconds kLongestClockWait{86'400'000};

// One sixteenth note at bpm (below 1, or not finite, counts as 1), truncated to whole
// nanoseconds: 120 BPM -> 125 ms.
std::chrono::nanoseconds StepPeriod(double bpm);
// The timeout for one wait: the remaining time in whole milliseconds rounded up, so the
// thread never wakes before the deadline to spin; 0 when it has passed; at most one day.
std::chrono::milliseconds ClockWaitTimeout(std::chrono::nanoseconds remaining);
// Where the next period is counted from after a step was posted at `now`: the deadline, so
// lateness does not accumulate, unless the clock is late by more than a whole period (the
// machine slept, the thread starved); then the missed steps are dropped and the grid
// restarts from now.
ClockTime NextStepBase(ClockTime deadline, ClockTime now, std::chrono::nanoseconds period);
// A step message carries the deadline it was posted for, in nanoseconds of the steady
// clock; 0 (a message from elsewhere) carries none.
uintptr_t EncodeStepDue(ClockTime deadline);
std::optional<ClockTime> DecodeStepDue(uintptr_t wParam);

// --- the clock ---

struct StepClock {
    std::thread thread;  // empty until the transport first starts on the internal clock
    std::mutex mutex;    // guards everything below
    std::condition_variable wake;
    platform::WindowHandle targetWindow = nullptr;
    double bpm = 120.0;
    bool clockRunning = false;
    bool quit = false;
    // Counts starts from the stopped state, so a stop and start that both happen while the
    // thread sleeps still restart the grid.
    uint64_t startCount = 0;
    // When the latest grid began: its first step is one period after it.
    ClockTime gridStart{};
    // For inspection: the deadline the thread is waiting for (the epoch while it is not),
    // and how many times it has returned from a wait.
    ClockTime waitingFor{};
    uint64_t wakeCount = 0;

    StepClock() = default;
    StepClock(const StepClock&) = delete;
    StepClock& operator=(const StepClock&) = delete;
    ~StepClock();
};

// --- operations, GUI thread ---

// Where step messages go; start-up sets it as soon as the main window exists.
void SetStepClockWindow(StepClock& clock, platform::WindowHandle window);
// Starts the sequencer's clock at its tempoBpm when the transport runs on the internal
// clock, otherwise stops it. The first step comes one period after a start (at `start`, the
// run switch's press); a start while already running keeps the step being waited for.
void SyncStepClock(SequencerPart& sequencer, platform::WindowHandle window,
                   ClockTime start = std::chrono::steady_clock::now());
// The thread stops posting and waits, idle.
void StopStepClock(StepClock& clock);
// The period after the one being waited for uses the new tempo; ignored unless the
// transport runs on the internal clock.
void SetStepClockTempo(SequencerPart& sequencer, double bpm);
// Ends the thread and joins it; afterwards only the flags are set. Never call it from the
// clock thread.
void QuitStepClock(StepClock& clock);

// Whether the worker thread exists (for tests and teardown checks).
bool StepClockThreadExists(StepClock& clock);

}  // namespace quillmark
