#pragma once
// Watching the sound output while the program runs: a sound server that goes away stops the
// device's calls, and with them the steps. The machine then plays on without a device (its
// stand-in keeps the timeline at its tempo) and says so over the main window.

#include "platform/Window.h"

namespace quillmark {

struct Machine;

// Looks at the output every kOutputWatchPeriodMs while one is open.
void StartOutputWatch(Machine& machine, platform::WindowHandle window);
// One look: a server that went away closes the output, starts the stand-in and shows
// kOutputGoneText; the watch ends there.
void WatchOutput(Machine& machine, platform::WindowHandle window);

inline constexpr char16_t kOutputGoneCaption[] = u"Sound Output";
inline constexpr char16_t kOutputGoneText[] =
    u"The sound server went away, so the machine can no longer be heard. It plays on silently; "
    u"start the program again to hear it once the server is back.";

}  // namespace quillmark
