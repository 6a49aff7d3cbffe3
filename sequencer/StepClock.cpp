/*
 * A worker thread turns the tempo into a series of step messages: it adds one period to a base
 * time, sleeps until that deadline, posts it to the target window and derives the next base. Other
 * threads steer it through fields guarded by the mutex, with a signal where it has to react at
 * once. The first start on the internal clock creates the thread. A stop leaves it asleep for the
 * next start; a quit or the destructor ends and joins it.
 */
#include "sequencer/StepClock.h"

#include <cmath>

#include "platform/Thread.h"
#include "sequencer/AppMessages.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// A beat holds four sixteenths, so 90 BPM gives 60 / 360 s, cut to 166,666,666 ns.
std::chrono::nanoseconds StepPeriod(double bpm) {
    // Not-a-number and infinity count as 1 BPM too: an infinite tempo would post without end.
    const double beats = (std::isfinite(bpm) && bpm >= 1.0) ? bpm : 1.0;
    return nanoseconds(static_cast<int64_t>(60.0 / (beats * 4.0) * 1e9));
}

// A remainder of 1.2 ms gives 2 ms and even 1 ns gives 1 ms, so only a deadline already reached
// yields 0.
std::chrono::milliseconds ClockWaitTimeout(std::chrono::nanoseconds remaining) {
    if (remaining <= nanoseconds::zero()) return milliseconds::zero();
    if (remaining >= kLongestClockWait) return kLongestClockWait;
    return std::chrono::ceil<milliseconds>(remaining);
}

// With a 125 ms period, a step 30 ms late keeps its deadline and the next follows 95 ms later; one
// 300 ms late restarts from now, dropping the two steps missed meanwhile.
ClockTime NextStepBase(ClockTime deadline, ClockTime now, std::chrono::nanoseconds period) {
    const double late = static_cast<double>((now - deadline).count());
    return late > static_cast<double>(period.count()) ? now : deadline;
}

uintptr_t EncodeStepDue(ClockTime deadline) {
    const auto ns = std::chrono::duration_cast<nanoseconds>(deadline.time_since_epoch()).count();
    // Zero is reserved for messages without a deadline, so a time at or before the clock's epoch
    // goes out as 1.
    return ns > 0 ? static_cast<uintptr_t>(ns) : 1;
}

std::optional<ClockTime> DecodeStepDue(uintptr_t wParam) {
    if (wParam == 0) return std::nullopt;
    return ClockTime(std::chrono::duration_cast<ClockTime::duration>(nanoseconds(static_cast<int64_t>(wParam))));
}

namespace {

// Body of the worker. It holds the mutex except while waiting and while posting.
void RunStepClock(StepClock& clock) {
    platform::BeginFineTimerResolution();
    platform::RaiseCurrentThreadPriority();
    std::unique_lock lock(clock.mutex);
    while (!clock.quit) {
        while (clock.clockRunning && !clock.quit) {
            const uint64_t start = clock.startCount;
            // A quit, a stop, or a stop and a new start since this grid began.
            const auto interrupted = [&] { return clock.quit || !clock.clockRunning || clock.startCount != start; };
            ClockTime base = clock.gridStart;
            while (!interrupted()) {
                // Read once per step: the deadline is fixed from here on, whatever tempo is set
                // during the wait.
                const nanoseconds period = StepPeriod(clock.bpm);
                const ClockTime deadline = base + period;
                // Re-measured after every wake-up: early signals and spurious wake-ups keep
                // the deadline as it is.
                clock.waitingFor = deadline;
                while (!interrupted()) {
                    const nanoseconds remaining = deadline - steady_clock::now();
                    if (remaining <= nanoseconds::zero()) break;
                    clock.wake.wait_for(lock, ClockWaitTimeout(remaining));
                    ++clock.wakeCount;
                }
                clock.waitingFor = ClockTime{};
                // A wait broken off by a stop, restart or quit must not post its step.
                if (interrupted()) break;

                // Copied under the mutex, because the window can be changed while the post runs
                // unlocked.
                const platform::WindowHandle target = clock.targetWindow;
                lock.unlock();
                // A window that is gone refuses the post; the grid goes on regardless.
                platform::PostAppMessage(target, WM_APP_STEP, EncodeStepDue(deadline), 0);
                lock.lock();
                base = NextStepBase(deadline, steady_clock::now(), period);
            }
        }
        if (clock.quit) break;
        // The condition is tested before sleeping, so a start signalled while the old grid was
        // winding down is not lost.
        clock.wake.wait(lock, [&] { return clock.quit || clock.clockRunning; });
        ++clock.wakeCount;
    }
    lock.unlock();
    platform::EndFineTimerResolution();
}

// Sets the flags of a quit and wakes the thread; returns the thread to join, if any.
std::thread RequestQuit(StepClock& clock) {
    std::thread worker;
    {
        std::lock_guard lock(clock.mutex);
        clock.clockRunning = false;
        clock.quit = true;
        // Moving the thread out leaves the member empty: a second quit finds nothing to join, and
        // a later sync can create a new worker.
        worker = std::move(clock.thread);
    }
    clock.wake.notify_all();
    return worker;
}

}  // namespace

StepClock::~StepClock() {
    std::thread worker = RequestQuit(*this);
    // Joined without the mutex, which the worker must take again to leave its wait.
    if (worker.joinable()) worker.join();
}

void SetStepClockWindow(StepClock& clock, platform::WindowHandle window) {
    std::lock_guard lock(clock.mutex);
    clock.targetWindow = window;
}

void SyncStepClock(SequencerPart& sequencer, platform::WindowHandle window, ClockTime start) {
    StepClock& stepClock = sequencer.stepClock;
    SetStepClockWindow(stepClock, window);
    if (!sequencer.transport.running || sequencer.transport.midiClockSync) {
        StopStepClock(stepClock);
        return;
    }
    {
        std::lock_guard lock(stepClock.mutex);
        stepClock.bpm = sequencer.panel.tempoBpm;
        if (!stepClock.clockRunning) {
            ++stepClock.startCount;
            stepClock.gridStart = start;
        }
        stepClock.clockRunning = true;
        if (!stepClock.thread.joinable()) {
            // A quit leaves this flag set, and a new worker would end at once if it stayed so.
            stepClock.quit = false;
            stepClock.thread = std::thread(RunStepClock, std::ref(stepClock));
        }
    }
    stepClock.wake.notify_all();
}

void StopStepClock(StepClock& clock) {
    {
        std::lock_guard lock(clock.mutex);
        clock.clockRunning = false;
    }
    clock.wake.notify_all();
}

void SetStepClockTempo(SequencerPart& sequencer, double bpm) {
    if (!sequencer.transport.running || sequencer.transport.midiClockSync) return;
    std::lock_guard lock(sequencer.stepClock.mutex);
    // No signal is needed, as the worker reads the tempo when it begins the next period.
    sequencer.stepClock.bpm = bpm;
}

void QuitStepClock(StepClock& clock) {
    std::thread worker = RequestQuit(clock);
    if (worker.joinable()) worker.join();
}

bool StepClockThreadExists(StepClock& clock) {
    std::lock_guard lock(clock.mutex);
    return clock.thread.joinable();
}

}  // namespace quillmark
