#pragma once
// The main window's one dispatch: which part of the program gets each event, the window
// drag by the panel, the keyboard shortcuts and the orderly close. GUI thread only.

#include <cstdint>

#include "platform/MainWindow.h"
#include "platform/Window.h"

namespace quillmark {

struct Machine;

// A left press that no control took moves the window while the button is held.
struct WindowDrag {
    bool windowDragActive = false;
    int32_t dragGrabX = 0;  // client pixels of the press
    int32_t dragGrabY = 0;
};

// The main window's dispatch (platform/MainWindow.h): the context is the window's Machine.
bool HandleMainWindowEvent(void* machine, platform::WindowHandle window, const platform::MainWindowEvent& event);
// The same for a machine at hand.
bool HandleMachineWindowEvent(Machine& machine, platform::WindowHandle window,
                              const platform::MainWindowEvent& event);

// The machine's main window at a screen rectangle, its events going to the machine;
// machine.mainWindow set and handed to its step clock and MIDI port. Null when the window
// cannot be made.
platform::WindowHandle CreateMachineWindow(Machine& machine, const platform::PixelRect& screenRect);

}  // namespace quillmark
