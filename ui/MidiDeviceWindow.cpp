/*
 * Shows the MIDI device window and links its buttons with the MIDI port. The controls are made
 * from one table; presses either work on midiPort at once or, for learning, mappings and the clock
 * choice, are posted to the port's owner window. The other way, the status, connection and sync
 * lines arrive through the functions stored in midiWindowViews, which are set once the window is
 * complete and cleared when it is destroyed.
 */
#include "ui/MidiDeviceWindow.h"

#include <array>
#include <climits>
#include <optional>
#include <vector>
#include <variant>

#include "midi/MidiClockSync.h"
#include "platform/ToolWindow.h"
#include "sequencer/AppMessages.h"
#include "ui/ToolWindowLook.h"

namespace quillmark {

namespace {

using platform::ControlKind;
using platform::WindowHandle;

constexpr char16_t kCaption[] = u"Percussomatic MIDI";
constexpr platform::PixelSize kOuterSize{470, 515};
// The desktop's own dialog face: light grey, black lettering.
constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kLettering = 0xFF000000;
constexpr platform::ControlFont kFont{"Segoe UI", 13.0, 400};

struct ControlRow {
    ControlKind kind;
    int32_t id;
    std::u16string_view text;
    platform::PixelRect rect;
    bool sunken = false;
    // Set on the first radio button of a group; the radio button after it belongs to the same
    // group, which makes the two clocks one choice.
    bool startsGroup = false;
};

// In the order they are made, which is also the keyboard's order through them.
constexpr std::array kControls{
    ControlRow{ControlKind::staticText, kMidiHeadingId, u"MIDI IN devices connected to the PC:", Box(18, 16, 410, 22)},
    ControlRow{ControlKind::listBox, kMidiDeviceListId, u"", Box(18, 42, 420, 170), true},
    ControlRow{ControlKind::pushButton, kMidiConnectId, u"CONNECT", Box(18, 224, 105, 30)},
    ControlRow{ControlKind::pushButton, kMidiDisconnectId, u"DISCONNECT", Box(131, 224, 112, 30)},
    ControlRow{ControlKind::pushButton, kMidiRescanId, u"RESCAN", Box(251, 224, 90, 30)},
    ControlRow{ControlKind::pushButton, kMidiCloseId, u"CLOSE", Box(349, 224, 89, 30)},
    ControlRow{ControlKind::staticText, kMidiConnectedLabelId, u"", Box(18, 270, 420, 32), true},
    ControlRow{ControlKind::pushButton, kMidiLearnId, u"LEARN", Box(18, 314, 120, 30)},
    ControlRow{ControlKind::pushButton, kMidiClearMappingsId, u"CLEAR MAPPINGS", Box(148, 314, 180, 30)},
    ControlRow{ControlKind::staticText, kMidiStatusLabelId, u"", Box(18, 354, 420, 34), true},
    ControlRow{ControlKind::staticText, kMidiSyncHeadingId, u"SYNC MODE:", Box(18, 400, 100, 22)},
    ControlRow{ControlKind::radioButton, kMidiInternalClockId, u"INTERNAL CLOCK", Box(120, 396, 145, 26), false, true},
    ControlRow{ControlKind::radioButton, kMidiClockId, u"MIDI CLOCK", Box(275, 396, 130, 26)},
    ControlRow{ControlKind::staticText, kMidiSyncLabelId, u"SYNC: INTERNAL", Box(18, 434, 420, 34), true},
};

// Set only when every control has been made. The Show functions above the window's text and
// FillDeviceList do nothing while it is null.
WindowHandle theWindow = nullptr;

void ShowStatus(std::u16string_view text) {
    if (theWindow != nullptr) platform::SetControlText(theWindow, kMidiStatusLabelId, text);
}

void ShowConnected(const MidiPort& port) {
    if (theWindow != nullptr) platform::SetControlText(theWindow, kMidiConnectedLabelId, ConnectedLabelText(port));
}

void ShowSync(bool midiClock, std::u16string_view line) {
    if (theWindow == nullptr) return;
    platform::SetChecked(theWindow, midiClock ? kMidiClockId : kMidiInternalClockId, true);
    // Every clock byte brings the line again; the label changes only when its text does.
    if (platform::ControlText(theWindow, kMidiSyncLabelId) != line) {
        platform::SetControlText(theWindow, kMidiSyncLabelId, line);
    }
}

// Opens the device behind the selected entry, going by the id stored with it and not by its place
// in the list. An index below 0 means no selection. The range check comes before the narrowing to
// 32 bits, so an id outside 0 to 2147483647 is dropped rather than cut short.
void ConnectSelected(WindowHandle window) {
    const int32_t index = platform::SelectedListItem(window, kMidiDeviceListId);
    if (index < 0) return;
    const std::optional<int64_t> id = platform::ListItemData(window, kMidiDeviceListId, index);
    if (!id || *id < 0 || *id > INT32_MAX) return;
    OpenMidiInput(midiPort, static_cast<uint32_t>(*id));
}

void Post(uintptr_t code) {
    // Read once, so that the handle tested is the handle posted to even if the owner changes in
    // between.
    const WindowHandle owner = midiPort.ownerWindow.load();
    if (owner != nullptr) platform::PostAppMessage(owner, WM_APP_MIDI, code, 0);
}

void OnCommand(WindowHandle window, int32_t id) {
    switch (id) {
        case kMidiConnectId: ConnectSelected(window); break;
        case kMidiDisconnectId: CloseMidiInput(midiPort); break;
        case kMidiCloseId: platform::HideToolWindow(window); break;
        case kMidiLearnId: Post(kMidiLearnPressed); break;
        case kMidiClearMappingsId: Post(kMidiClearMappings); break;
        case kMidiInternalClockId: Post(kMidiSelectInternalClock); break;
        case kMidiClockId: Post(kMidiSelectMidiClock); break;
        case kMidiRescanId:
            // A rescan rebuilds the list and marks the open device again; FillDeviceList itself
            // opens and closes no input.
            FillDeviceList(midiPort);
            UpdateConnectedLabel(midiPort);
            break;
        default: break;
    }
}

struct Events {
    WindowHandle window;

    bool operator()(const platform::ControlCommandEvent& e) const {
        OnCommand(window, e.id);
        return true;
    }
    bool operator()(const platform::ListActivatedEvent& e) const {
        // Activating an entry does the same as pressing CONNECT.
        if (e.id == kMidiDeviceListId) ConnectSelected(window);
        return true;
    }
    bool operator()(const platform::SliderMovedEvent&) const { return false; }
    bool operator()(const platform::DrawButtonEvent&) const { return false; }
    bool operator()(const platform::ToolPaintEvent& e) const {
        platform::FillRect(e.canvas, {0, 0, static_cast<double>(e.client.width), static_cast<double>(e.client.height)},
                           kFace);
        return true;
    }
    bool operator()(const platform::ToolKeyEvent&) const { return false; }
    // Hidden, not destroyed: the list, the lines and the choices stay as they were.
    bool operator()(const platform::ToolCloseEvent&) const {
        platform::HideToolWindow(window);
        return true;
    }
    bool operator()(const platform::ToolDestroyEvent&) const {
        theWindow = nullptr;
        // Taken back together with the window, so no function stays registered for a window that
        // is gone.
        midiWindowViews = {};
        return true;
    }
};

bool HandleMidiWindowEvent(WindowHandle window, const platform::ToolWindowEvent& event) {
    return std::visit(Events{window}, event);
}

// Stops at the first control that cannot be made and returns false; the caller then destroys the
// half-built window.
bool BuildControls(WindowHandle window) {
    for (const ControlRow& row : kControls) {
        platform::ControlSetup setup = MakeControl(row.kind, row.id, row.rect, row.text, kFont, kLettering);
        setup.sunkenEdge = row.sunken;
        setup.startsGroup = row.startsGroup;
        // The table leaves this line blank, while the port may already hold a status from before
        // the window was opened.
        if (row.id == kMidiStatusLabelId) setup.text = midiPort.statusText;
        if (!platform::AddControl(window, setup)) return false;
    }
    // This is a starting choice only: ShowMidiDeviceWindow calls UpdateSyncDisplay afterwards to
    // bring in the current one.
    platform::SetChecked(window, kMidiInternalClockId, true);
    return true;
}

}  // namespace

void FillDeviceList(const MidiPort& port) {
    if (theWindow == nullptr) return;
    platform::ClearListItems(theWindow, kMidiDeviceListId);
    const std::vector<MidiDeviceInfo> devices = EnumerateMidiInputs();
    if (devices.empty()) {
        platform::AddListItem(theWindow, kMidiDeviceListId, kNoMidiDeviceEntry, 0);
        return;
    }
    int32_t open = -1;
    for (const MidiDeviceInfo& device : devices) {
        const int32_t index = platform::AddListItem(theWindow, kMidiDeviceListId, device.name, device.id);
        // deviceId is signed while the listed ids are unsigned, so a negative one is ruled out
        // first; otherwise -1 would be compared as 4294967295. With deviceId 1, the index returned
        // for the entry with id 1 is the one selected after the loop.
        if (port.deviceId >= 0 && device.id == static_cast<uint32_t>(port.deviceId)) open = index;
    }
    if (open >= 0) platform::SelectListItem(theWindow, kMidiDeviceListId, open);
}

void ShowMidiDeviceWindow(WindowHandle owner) {
    // Closing only hides the window, so it is normally found here again; the list and the
    // connection line are refreshed because devices may have come or gone meanwhile.
    if (theWindow != nullptr && platform::WindowExists(theWindow)) {
        platform::ShowToolWindow(theWindow);
        FillDeviceList(midiPort);
        UpdateConnectedLabel(midiPort);
        return;
    }
    const WindowHandle window =
        platform::CreateToolWindow(CentredWindowSetup(owner, kCaption, kOuterSize, &HandleMidiWindowEvent));
    if (window == nullptr) return;
    if (!BuildControls(window)) {
        platform::DestroyWindowNow(window);
        return;
    }
    // Both assignments come before the calls below: FillDeviceList and the Show functions return
    // at once while theWindow is null, which would leave the list and the lines unfilled.
    theWindow = window;
    midiWindowViews = {&ShowStatus, &ShowConnected, &ShowSync};
    FillDeviceList(midiPort);
    UpdateConnectedLabel(midiPort);
    // The choice of clock may have been made before the window existed.
    UpdateSyncDisplay();
    platform::ShowToolWindow(window);
    platform::PaintWindowNow(window);
}

// A hidden window is returned as well.
WindowHandle MidiDeviceWindow() { return theWindow; }

// Only the window goes: neither this nor the destroy event closes a connected input.
void DestroyMidiDeviceWindow() {
    // theWindow is cleared by the destroy event.
    if (theWindow != nullptr) platform::DestroyWindowNow(theWindow);
}

}  // namespace quillmark
