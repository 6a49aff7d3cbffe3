#pragma once
// The main window's one dispatch: which part of the program gets each event, the window
// drag by the panel, the keyboard shortcuts and the orderly close. GUI thread only.

#include <cstdint>

#include "platform/MainWindow.h"
#include "platform/Window.h"

namespace quillmark {

// A left press that no control took moves the window while the button is held.
struct WindowDrag {
    bool windowDragActive = false;
    int32_t dragGrabX = 0;  // client pixels of the press
    int32_t dragGrabY = 0;
};

extern WindowDrag windowDrag;

// The program's main window; none before it is created and again from its destroy event on.
extern platform::WindowHandle mainWindow;

// No window, no drag.
void ResetMainWindowState();

// The main window's dispatch (platform/MainWindow.h).
bool HandleMainWindowEvent(platform::WindowHandle window, const platform::MainWindowEvent& event);

}  // namespace quillmark
