#pragma once
// Test-facing side of the headless tool windows (platform/ToolWindow.h). A tool window is a
// headless window record (platform/headless/HeadlessWindow.h) with its controls recorded
// here; a test reads them and acts as the user would: clicks, ticks, drags, types, presses
// keys and the close box, each delivered at once to the window's dispatch. A modal run
// plays the script the test set, then closes the window if the script left it open, so no
// test can hang in one. Sections: windows · controls · the user's actions · modal runs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Drawing.h"
#include "platform/ToolWindow.h"
#include "platform/Window.h"

namespace quillmark::platform::headless {

// --- windows ---

// Tool windows made and not yet destroyed, oldest first.
std::vector<WindowHandle> LiveToolWindows();
std::u16string ToolWindowTitle(WindowHandle window);
WindowHandle ToolWindowOwner(WindowHandle window);
// Times ShowToolWindow brought the window to the front.
int ToolWindowShowCount(WindowHandle window);
// Forgets the modal script, the runs and the owners' input state (ResetHeadlessWindows
// calls it).
void ResetToolWindows();

// --- controls ---

struct RecordedListItem {
    std::u16string text;
    int64_t data = 0;
};

struct RecordedControl {
    ControlKind kind = ControlKind::staticText;
    int32_t id = 0;
    PixelRect rect;
    std::u16string text;
    std::string fontFamily;
    double fontPixelSize = 0.0;
    int fontWeight = 0;
    uint32_t textArgb = 0;
    uint32_t backgroundArgb = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t position = 0;
    bool checked = false;
    bool enabled = true;
    int32_t maxChars = 0;
    bool digitsOnly = false;
    bool focused = false;
    bool wholeTextSelected = false;  // typing replaces the whole text
    int redraws = 0;                 // RedrawControl calls
    bool sunkenEdge = false;
    bool startsGroup = false;
    std::vector<RecordedListItem> items;  // list boxes
    int32_t selected = -1;
};

std::vector<RecordedControl> Controls(WindowHandle window);
std::optional<RecordedControl> FindControl(WindowHandle window, int32_t id);

// --- the user's actions; each answers false when the window or control is not there ---

// A button's click, a check box ticked or unticked, or a radio button pressed by the user:
// reported even when it was chosen already, as GTK's click and Win32's BN_CLICKED are. A
// disabled control takes no click (false, nothing changes).
bool ClickControl(WindowHandle window, int32_t id);
// A click on a list entry selects it; a double click selects it and reports it activated.
bool ClickListItem(WindowHandle window, int32_t id, int32_t index);
bool DoubleClickListItem(WindowHandle window, int32_t id, int32_t index);
// The thumb moved to a raw toolkit value, which the slider clamps into its range.
bool MoveSlider(WindowHandle window, int32_t id, int32_t rawPosition);
// Typed keys at the end of the text (or over the whole text while it is selected): a field
// for digits refuses other characters one by one, and no field takes more than its limit.
bool TypeText(WindowHandle window, int32_t id, std::u16string_view text);
// Pasted text, inserted like typing but without the digit filter, as on the desktop.
bool PasteText(WindowHandle window, int32_t id, std::u16string_view text);
// A key no control used; answers whether the window took it.
bool PressToolKey(WindowHandle window, uint32_t keyCode);
// The close box; a window that does not take it is destroyed.
bool PressCloseBox(WindowHandle window);

// The client as the window would show it: its paint, then each drawn button in its place
// (the one with pressedId drawn pressed). Toolkit controls are not drawn. Null when gone.
CanvasPtr PaintToolWindow(WindowHandle window, int32_t pressedId = -1);

// --- modal runs ---

// Called with the window at the start of each modal run; the run then ends, closing the
// window through its close box if the script left it open.
using ModalScript = std::function<void(WindowHandle window)>;
void SetModalScript(ModalScript script);
int ModalRunCount();
// False while a modal run has taken the window's input away.
bool WindowTakesInput(WindowHandle window);
// Times a modal run gave an owner its input back and brought it to the front.
int OwnerReactivations(WindowHandle owner);

}  // namespace quillmark::platform::headless
