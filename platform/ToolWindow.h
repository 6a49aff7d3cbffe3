#pragma once
// Small windows with standard controls, owned by the main window: the Effects window, the
// tempo entry dialog, the About window and the MIDI device window. A tool window is a window
// of platform/Window.h (geometry, invalidation, DestroyWindowNow and message-box ownership
// work on it), with a caption, a client the program may paint, and controls placed at
// client pixels with ids. What the user does arrives as typed events at the window's one
// dispatch function; setting a control from the program never produces an event.
// Sections: the window · controls · setting and reading controls · events · modal runs.
//
// GUI thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark::platform {

inline constexpr uint32_t kKeyEnter = 13;  // with kKeyEscape of platform/MainWindow.h

// --- events ---

// A push button or an owner-drawn button was clicked, or the user ticked or unticked a
// check box (its new state is already set).
struct ControlCommandEvent {
    int32_t id = 0;
};
// A slider moved under the user's hand: each step of a drag, a click in the trough, a key.
struct SliderMovedEvent {
    int32_t id = 0;
    int32_t position = 0;  // within the slider's range, whatever the toolkit reported
};
// Draw the owner-drawn button into canvas, whose (0, 0) is the button's corner.
struct DrawButtonEvent {
    int32_t id = 0;
    Canvas* canvas = nullptr;
    PixelSize size;
    bool pressed = false;
};
// Paint the client, under the controls; canvas origin at the client's corner.
struct ToolPaintEvent {
    Canvas* canvas = nullptr;
    PixelSize client;
};
// A key went down in the window. It is offered to the window first; unhandled, it goes on
// to the control with the focus.
struct ToolKeyEvent {
    uint32_t keyCode = 0;  // virtual-key numbering, as platform/MainWindow.h
};
// The user double-clicked an entry of a list box, or pressed Enter on it; it is selected.
struct ListActivatedEvent {
    int32_t id = 0;
    int32_t index = 0;
};
// The close box was pressed; unhandled, the window is destroyed.
struct ToolCloseEvent {};
// The window is going; the last event it receives. Its controls still answer meanwhile.
struct ToolDestroyEvent {};

using ToolWindowEvent = std::variant<ControlCommandEvent, SliderMovedEvent, DrawButtonEvent, ToolPaintEvent,
                                     ToolKeyEvent, ListActivatedEvent, ToolCloseEvent, ToolDestroyEvent>;
// Answers whether it took the event. `context` is the setup's, unchanged, for every event of
// the window: each tool window reaches the machine it belongs to.
using ToolWindowDispatch = bool (*)(void* context, WindowHandle window, const ToolWindowEvent& event);

// --- the window ---

struct ToolWindowSetup {
    std::u16string_view title;
    WindowHandle owner = nullptr;  // kept above it; the window goes when its owner goes
    int32_t left = 0;              // screen position of the outer frame's corner
    int32_t top = 0;
    PixelSize client;       // fixed; the user cannot resize it
    bool minimiseBox = false;
    bool topmost = false;
    ToolWindowDispatch dispatch = nullptr;
    void* context = nullptr;  // handed back with every event
};

// Creates the window hidden, or null when it cannot be made.
WindowHandle CreateToolWindow(const ToolWindowSetup& setup);
// Shows it (restored when minimised) in front of its owner with the keyboard focus.
void ShowToolWindow(WindowHandle window);
void HideToolWindow(WindowHandle window);
bool ToolWindowVisible(WindowHandle window);

// --- controls ---

enum class ControlKind {
    staticText,   // text, transparent over the client's paint
    checkBox,     // ticks and unticks itself when clicked
    pushButton,   // the toolkit's own button
    drawnButton,  // drawn by the program through DrawButtonEvent
    slider,       // horizontal, no ticks, notifies while dragged
    editField,    // one line of text
    listBox,      // entries of text, each with a number of the program's; one may be selected
    radioButton,  // selects itself when clicked (a command event) and unselects its group
};

struct ControlFont {
    std::string_view family = "Segoe UI";  // each system draws it in the face it ships against
    double pixelSize = 14.0;               // character height
    int weight = 400;
};

struct ControlSetup {
    ControlKind kind = ControlKind::staticText;
    int32_t id = 0;  // unique in its window
    PixelRect rect;  // client pixels
    std::u16string_view text;
    ControlFont font;
    uint32_t textArgb = 0xFF000000u;
    uint32_t backgroundArgb = 0;  // edit fields; 0 = the toolkit's own
    // Sliders:
    int32_t minimum = 0;
    int32_t maximum = 100;
    // Edit fields: at most this many characters (0 = no limit), and typing only digits.
    int32_t maxChars = 0;
    bool digitsOnly = false;
    // Static text and list boxes: drawn in a sunken frame.
    bool sunkenEdge = false;
    // Radio buttons: this one starts a group, which runs to the next that starts one.
    bool startsGroup = false;
};

// False when the window is gone or the id is taken.
bool AddControl(WindowHandle window, const ControlSetup& setup);

// --- setting and reading controls (no events come of these) ---

void SetControlText(WindowHandle window, int32_t id, std::u16string_view text);
std::u16string ControlText(WindowHandle window, int32_t id);
// Clamped into the slider's range.
void SetSliderPosition(WindowHandle window, int32_t id, int32_t position);
int32_t SliderPosition(WindowHandle window, int32_t id);
// Check boxes and radio buttons; selecting a radio button unselects the rest of its group.
void SetChecked(WindowHandle window, int32_t id, bool checked);
bool IsChecked(WindowHandle window, int32_t id);
// A control the user cannot work shows greyed and reports nothing; controls start enabled.
void SetControlEnabled(WindowHandle window, int32_t id, bool enabled);
bool IsControlEnabled(WindowHandle window, int32_t id);
// List boxes. Entries keep the order they were added in; indexes count from 0.
void ClearListItems(WindowHandle window, int32_t id);
// The new entry's index, or -1 when the list is not there.
int32_t AddListItem(WindowHandle window, int32_t id, std::u16string_view text, int64_t itemData);
// -1 selects nothing.
void SelectListItem(WindowHandle window, int32_t id, int32_t index);
// -1 when nothing is selected.
int32_t SelectedListItem(WindowHandle window, int32_t id);
// None for an index that holds no entry.
std::optional<int64_t> ListItemData(WindowHandle window, int32_t id, int32_t index);
std::vector<std::u16string> ListItemTexts(WindowHandle window, int32_t id);

// Asks a drawn button to be drawn again.
void RedrawControl(WindowHandle window, int32_t id);
// Gives the control the keyboard focus; an edit field also gets its whole text selected.
void FocusControl(WindowHandle window, int32_t id);

// --- modal runs ---

// Runs the window's events until finished() answers true or the window is gone; meanwhile
// the owner takes no input while its posted messages, timers and sound go on. Afterwards the
// owner takes input again and is brought to the front.
void RunModal(WindowHandle window, const std::function<bool()>& finished);

}  // namespace quillmark::platform
