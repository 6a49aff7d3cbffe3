#pragma once
// Scheduling hints for the thread that stands in for a sound device when there is none. Each
// may quietly do nothing where the system does not allow it; nothing depends on them except
// the evenness of the steps.

namespace quillmark::platform {

// Asks for one-millisecond timer resolution until the matching End call.
void BeginFineTimerResolution();
void EndFineTimerResolution();

// Raises the calling thread's priority one step above normal.
void RaiseCurrentThreadPriority();

}  // namespace quillmark::platform
