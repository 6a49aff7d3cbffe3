// The headless build runs tests and measurements under ordinary scheduling: the hints of
// platform/Thread.h change nothing here.
#include "platform/Thread.h"

namespace quillmark::platform {

void BeginFineTimerResolution() {}
void EndFineTimerResolution() {}
void RaiseCurrentThreadPriority() {}

}  // namespace quillmark::platform
