// Scheduling hints on Windows: the system timer ticks every 15.6 ms unless a program asks
// for more, and a step clock thread above normal priority wakes ahead of ordinary work.

#include "platform/win32/Win32Api.h"
#include <timeapi.h>

#include "platform/Thread.h"

namespace quillmark::platform {

// Each Begin is matched by one End, as the system counts the requests.
void BeginFineTimerResolution() { timeBeginPeriod(1); }
void EndFineTimerResolution() { timeEndPeriod(1); }

void RaiseCurrentThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

}  // namespace quillmark::platform
