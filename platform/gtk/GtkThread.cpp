// Scheduling hints on Linux. The step clock thread asks for them for itself; an ordinary
// user may not raise a priority, and then nothing changes.

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Thread.h"

namespace quillmark::platform {

// The kernel may let a sleeping thread's wake-up slip by its timer slack (50 µs by
// default); the nearest Linux has to a finer timer is the least slack for this thread.
void BeginFineTimerResolution() { prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL); }

// 0 restores the thread's default slack.
void EndFineTimerResolution() { prctl(PR_SET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL); }

void RaiseCurrentThreadPriority() {
    // On Linux the nice value belongs to the thread named by its id.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno != 0) return;
    setpriority(PRIO_PROCESS, thread, nice - 1);
}

}  // namespace quillmark::platform
