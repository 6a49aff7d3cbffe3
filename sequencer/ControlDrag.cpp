/*
 * Holds the one shared drag record and a replaceable millisecond clock; the default is
 * steady_clock, which never runs backwards, so a later reading minus an earlier one cannot wrap
 * below zero.
 */
#include "sequencer/ControlDrag.h"

#include <chrono>

namespace quillmark {

ControlDrag controlDrag;

namespace {

uint64_t SteadyMilliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

MillisecondClock controlClock = SteadyMilliseconds;

}  // namespace

void ResetControlDrag() { controlDrag = ControlDrag{}; }

uint64_t ControlClockNow() { return controlClock(); }

void SetControlClock(MillisecondClock clock) { controlClock = clock != nullptr ? clock : SteadyMilliseconds; }

}  // namespace quillmark
