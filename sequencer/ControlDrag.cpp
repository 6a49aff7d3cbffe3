/*
 * Reads the millisecond clock that paces knob repaints during a drag: the one set in the drag
 * state, or the steady clock while none is set.
 */
#include "sequencer/ControlDrag.h"

#include <chrono>

namespace quillmark {

namespace {

uint64_t SteadyMilliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

uint64_t ControlClockNow(const ControlDrag& drag) {
    return drag.clock != nullptr ? drag.clock() : SteadyMilliseconds();
}

void SetControlClock(ControlDrag& drag, MillisecondClock clock) { drag.clock = clock; }

}  // namespace quillmark
