/*
 * Builds the MIDI settings window from a table of controls and links it both ways with the MIDI
 * part. User events reach OnCommand or the two list handlers: opening and closing ports happens
 * directly, while learning, the clock source and the output switches are posted to the owner
 * window as WM_APP_MIDI. News comes back through the callbacks in midiWindowViews, which
 * ShowMidiDeviceWindow installs and the destroy event empties. The functions that update the
 * window return early while ui.midiDeviceWindow is null, so the handle must be stored before
 * anything is filled in. Closing hides the window and keeps its contents.
 */
#include "ui/MidiDeviceWindow.h"

#include <array>
#include <climits>
#include <optional>
#include <vector>
#include <variant>

#include "midi/InstrumentOutputs.h"
#include "midi/LinkSync.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiOut.h"
#include "midi/MidiPart.h"
#include "platform/ToolWindow.h"
#include "sequencer/AppMessages.h"
#include "ui/ToolWindowLook.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

using platform::ControlKind;
using platform::WindowHandle;

constexpr char16_t kCaption[] = u"Percussomatic MIDI";
// The frame is included, while the rectangles in kControls are client pixels; the last row ends at
// 656 + 22 = 678.
constexpr platform::PixelSize kOuterSize{470, 731};
// The desktop's own dialog face: light grey, black lettering.
constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kLettering = 0xFF000000;
constexpr platform::ControlFont kFont{"Segoe UI", 13.0, 400};

// One row of the table that BuildControls walks through. sunken goes to the lists and the changing
// labels; startsGroup marks the first of the four clock radio buttons, which have to stay together
// and in one run behind it.
struct ControlRow {
    ControlKind kind;
    int32_t id;
    std::u16string_view text;
    platform::PixelRect rect;
    bool sunken = false;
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
    ControlRow{ControlKind::radioButton, kMidiJackTransportId, u"JACK TRANSPORT", Box(120, 426, 145, 26)},
    ControlRow{ControlKind::radioButton, kMidiLinkId, u"LINK", Box(275, 426, 130, 26)},
    ControlRow{ControlKind::checkBox, kMidiTimebaseMasterId, u"TIMEBASE MASTER", Box(120, 456, 153, 26)},
    ControlRow{ControlKind::checkBox, kMidiInstrumentOutputsId, u"INSTRUMENT OUTPUTS", Box(275, 456, 163, 26)},
    ControlRow{ControlKind::staticText, kMidiSyncLabelId, u"SYNC: INTERNAL", Box(18, 490, 420, 34), true},
    ControlRow{ControlKind::staticText, kMidiOutHeadingId, u"MIDI OUT:", Box(18, 540, 100, 22)},
    ControlRow{ControlKind::checkBox, kMidiClockOutId, u"CLOCK OUT", Box(120, 536, 130, 26)},
    ControlRow{ControlKind::checkBox, kMidiNotesOutId, u"NOTES OUT", Box(275, 536, 130, 26)},
    ControlRow{ControlKind::listBox, kMidiOutDestinationListId, u"", Box(18, 568, 420, 80), true},
    ControlRow{ControlKind::staticText, kMidiOutPortLabelId, u"", Box(18, 656, 420, 22)},
};

// Called through midiWindowViews. A text that arrives while there is no window is not shown here;
// BuildControls takes the current one from midiPort.statusText.
void ShowStatus(const UiPart& ui, std::u16string_view text) {
    if (ui.midiDeviceWindow != nullptr) platform::SetControlText(ui.midiDeviceWindow, kMidiStatusLabelId, text);
}

void ShowConnected(const UiPart& ui, const MidiPort& port) {
    if (ui.midiDeviceWindow != nullptr) {
        platform::SetControlText(ui.midiDeviceWindow, kMidiConnectedLabelId, ConnectedLabelText(port));
    }
}

// Maps the transport's source to the radio button to mark. A source that is none of the three
// named ones falls to INTERNAL CLOCK.
int32_t SourceRadio(const Transport& transport) {
    if (transport.source == StepSource::link) return kMidiLinkId;
    if (transport.source == StepSource::jackTransport) return kMidiJackTransportId;
    return transport.source == StepSource::midiClock ? kMidiClockId : kMidiInternalClockId;
}

// What this machine can follow and send now: the JACK choices need our own JACK client;
// MIDI out leaves through it, or else through the system's MIDI output ports.
void ShowAvailability(const UiPart& ui) {
    const WindowHandle window = ui.midiDeviceWindow;
    if (window == nullptr) return;
    const bool jack = JackTransportAvailable(ui.midi);
    const bool following = ui.sequencer.transport.source == StepSource::jackTransport;
    // The button stays enabled while JACK transport is the source, even if the client has gone, so
    // that the marked choice is not greyed out. With jack false and following true it is enabled,
    // while the two JACK check boxes below are disabled.
    platform::SetControlEnabled(window, kMidiJackTransportId, jack || following);
    platform::SetControlEnabled(window, kMidiTimebaseMasterId, jack);
    platform::SetControlEnabled(window, kMidiInstrumentOutputsId, jack);
    platform::SetControlEnabled(window, kMidiLinkId, LinkAvailable());
    // These two ticks show what is wanted, not what is possible now: a box can be ticked and
    // disabled at once, and the wish shows again when JACK returns.
    platform::SetChecked(window, kMidiTimebaseMasterId, JackTimebaseMasterWanted(ui.midi));
    platform::SetChecked(window, kMidiInstrumentOutputsId, InstrumentOutputsWanted(ui.midi));
    platform::SetChecked(window, kMidiClockOutId, ui.midi.midiOut.clockOut);
    platform::SetChecked(window, kMidiNotesOutId, ui.midi.midiOut.notesOut);
    platform::SetControlText(window, kMidiOutPortLabelId, MidiOutLine(ui.midi));
}

// The radio button comes from the transport's source and not from the flag, since a bool could not
// tell four sources apart.
void ShowSync(const UiPart& ui, bool, std::u16string_view line) {
    const WindowHandle window = ui.midiDeviceWindow;
    if (window == nullptr) return;
    platform::SetChecked(window, SourceRadio(ui.sequencer.transport), true);
    // Every clock byte brings the line again; the label changes only when its text does.
    if (platform::ControlText(window, kMidiSyncLabelId) != line) {
        platform::SetControlText(window, kMidiSyncLabelId, line);
    }
}

// Serves both the CONNECT button and the activation of an entry in the device list.
void ConnectSelected(UiPart& ui, WindowHandle window) {
    // A negative index means that nothing is selected. The item's data is the device id in 64
    // bits, so it is checked against 0..INT32_MAX before it is narrowed below.
    const int32_t index = platform::SelectedListItem(window, kMidiDeviceListId);
    if (index < 0) return;
    const std::optional<int64_t> id = platform::ListItemData(window, kMidiDeviceListId, index);
    if (!id || *id < 0 || *id > INT32_MAX) return;
    const std::vector<std::u16string> entries = platform::ListItemTexts(window, kMidiDeviceListId);
    // A list without devices holds one entry, the kNoMidiDeviceEntry text with id 0. It goes by
    // its id alone, so that its text is never looked up as a device name.
    const bool placeholder = entries.size() == 1 && entries[0] == kNoMidiDeviceEntry;
    if (placeholder || static_cast<std::size_t>(index) >= entries.size()) {
        OpenMidiInput(ui.midi, static_cast<uint32_t>(*id));
        return;
    }
    // The ports may have moved since the list was filled: the entry is its name.
    OpenMidiInput(ui.midi, MidiDeviceInfo{static_cast<uint32_t>(*id), entries[static_cast<std::size_t>(index)]});
}

// The destination is chosen by the entry's text; the position stored as the item's data is not
// consulted. entries is a copy, so refilling the list after a failure does not disturb it.
void ConnectSelectedDestination(UiPart& ui, WindowHandle window) {
    const int32_t index = platform::SelectedListItem(window, kMidiOutDestinationListId);
    const std::vector<std::u16string> entries = platform::ListItemTexts(window, kMidiOutDestinationListId);
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    if (!ChooseMidiOutDestination(ui.midi, entries[static_cast<std::size_t>(index)])) {
        SetMidiStatus(ui.midi, u"MIDI out device not connected: " + entries[static_cast<std::size_t>(index)]);
        // The port may have gone: the list shows what is there now.
        FillMidiOutDestinationList(ui);
    }
}

// The owner window is read once, so the test and the post see the same handle. Without an owner
// the request is dropped. The work is done when the owner handles the message, so nothing has
// changed yet when this returns.
void Post(const UiPart& ui, uintptr_t code, intptr_t lParam = 0) {
    const WindowHandle owner = ui.midi.midiPort.ownerWindow.load();
    if (owner != nullptr) platform::PostAppMessage(owner, WM_APP_MIDI, code, lParam);
}

void OnCommand(UiPart& ui, WindowHandle window, int32_t id) {
    switch (id) {
        case kMidiConnectId: ConnectSelected(ui, window); break;
        case kMidiDisconnectId: CloseMidiInput(ui.midi); break;
        // The same as closing by the frame: the window is hidden and the open port is left alone.
        case kMidiCloseId: platform::HideToolWindow(window); break;
        case kMidiLearnId: Post(ui, kMidiLearnPressed); break;
        case kMidiClearMappingsId: Post(ui, kMidiClearMappings); break;
        // The radio buttons ask for a source. The mark is set again from the transport by
        // ShowSync, so it ends up on the source really in use.
        case kMidiInternalClockId: Post(ui, kMidiSelectInternalClock); break;
        case kMidiClockId: Post(ui, kMidiSelectMidiClock); break;
        case kMidiJackTransportId: Post(ui, kMidiSelectJackTransport); break;
        case kMidiLinkId: Post(ui, kMidiSelectLink); break;
        // The check boxes send their state as read from the control, 1 for ticked and 0 for clear,
        // in lParam; the radio buttons and the two push buttons above send 0.
        case kMidiClockOutId: Post(ui, kMidiClockOutChanged, platform::IsChecked(window, id) ? 1 : 0); break;
        case kMidiNotesOutId: Post(ui, kMidiNotesOutChanged, platform::IsChecked(window, id) ? 1 : 0); break;
        case kMidiTimebaseMasterId: Post(ui, kMidiTimebaseMasterChanged, platform::IsChecked(window, id) ? 1 : 0); break;
        case kMidiInstrumentOutputsId:
            Post(ui, kMidiInstrumentOutputsChanged, platform::IsChecked(window, id) ? 1 : 0);
            break;
        case kMidiRescanId:
            // Refreshes both lists and the label without opening or closing a port. Clearing a
            // list loses its selection, so the fill functions select the open device and the
            // current destination again.
            FillDeviceList(ui);
            FillMidiOutDestinationList(ui);
            UpdateConnectedLabel(ui.midi);
            break;
        default: break;
    }
}

// The visitor for one event; std::visit needs an overload for each kind, so the unused kinds are
// answered with false.
struct Events {
    UiPart& ui;
    WindowHandle window;

    bool operator()(const platform::ControlCommandEvent& e) const {
        OnCommand(ui, window, e.id);
        return true;
    }
    bool operator()(const platform::ListActivatedEvent& e) const {
        // Activating an entry is the one way to ConnectSelectedDestination, as CONNECT deals with
        // the input list alone.
        if (e.id == kMidiDeviceListId) ConnectSelected(ui, window);
        if (e.id == kMidiOutDestinationListId) ConnectSelectedDestination(ui, window);
        return true;
    }
    bool operator()(const platform::SliderMovedEvent&) const { return false; }
    bool operator()(const platform::DrawButtonEvent&) const { return false; }
    bool operator()(const platform::ToolPaintEvent& e) const {
        // The whole client area is filled, whatever size the event gives.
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
        // The handle and the callbacks go together: the callbacks point at this UI and at a window
        // that is ending. After this the next request builds a new window and installs them again.
        ui.midiDeviceWindow = nullptr;
        ui.midi.midiWindowViews = {};
        return true;
    }
};

// The context is the UiPart given to CentredWindowSetup, and it has to outlive the window.
bool HandleMidiWindowEvent(void* context, WindowHandle window, const platform::ToolWindowEvent& event) {
    return std::visit(Events{*static_cast<UiPart*>(context), window}, event);
}

// Stops at the first control that cannot be made and returns false. What was made by then stays in
// the window, and the caller destroys it whole.
bool BuildControls(const UiPart& ui, WindowHandle window) {
    for (const ControlRow& row : kControls) {
        platform::ControlSetup setup = MakeControl(row.kind, row.id, row.rect, row.text, kFont, kLettering);
        setup.sunkenEdge = row.sunken;
        setup.startsGroup = row.startsGroup;
        // The table holds no text for the status label, because a message may have been set before
        // the window was made.
        if (row.id == kMidiStatusLabelId) setup.text = ui.midi.midiPort.statusText;
        if (!platform::AddControl(window, setup)) return false;
    }
    // A starting mark so that the group is never without one; ShowSync corrects it from the
    // transport.
    platform::SetChecked(window, kMidiInternalClockId, true);
    return true;
}

}  // namespace

// Rebuilds the list from a fresh enumeration and selects the open device, if it is there. It opens
// nothing.
void FillDeviceList(UiPart& ui) {
    const WindowHandle window = ui.midiDeviceWindow;
    if (window == nullptr) return;
    const MidiPort& port = ui.midi.midiPort;
    platform::ClearListItems(window, kMidiDeviceListId);
    const std::vector<MidiDeviceInfo> devices = EnumerateMidiInputs(ui.midi);
    if (devices.empty()) {
        // The return leaves this entry unselected. ConnectSelected recognises it by its text and
        // by being alone in the list.
        platform::AddListItem(window, kMidiDeviceListId, kNoMidiDeviceEntry, 0);
        return;
    }
    // The open device by its name, as ids may have moved; its id only tells equal names apart.
    int32_t open = -1;
    bool sameId = false;
    for (const MidiDeviceInfo& device : devices) {
        const int32_t index = platform::AddListItem(window, kMidiDeviceListId, device.name, device.id);
        // Suppose the open port is "Keys" with id 3 and the list brings "Keys" id 1, then "Keys"
        // id 3. The first sets open to its index, the second matches the id and replaces it, and
        // later devices are skipped. If id 3 is gone, the first "Keys" stays chosen.
        if (!port.open || device.name != port.deviceName || sameId) continue;
        // A negative deviceId is no id to compare. It is tested before the cast, which would turn
        // -1 into 4294967295.
        sameId = port.deviceId >= 0 && device.id == static_cast<uint32_t>(port.deviceId);
        if (open < 0 || sameId) open = index;
    }
    if (open >= 0) platform::SelectListItem(window, kMidiDeviceListId, open);
}

// Rebuilds the list of outputs and selects the entry whose name equals midiOut.destination; if
// none does, nothing is selected.
void FillMidiOutDestinationList(UiPart& ui) {
    const WindowHandle window = ui.midiDeviceWindow;
    if (window == nullptr) return;
    platform::ClearListItems(window, kMidiOutDestinationListId);
    const std::vector<std::u16string> destinations = MidiOutDestinations(ui.midi);
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        const int32_t index =
            platform::AddListItem(window, kMidiOutDestinationListId, destinations[i], static_cast<int64_t>(i));
        if (destinations[i] == ui.midi.midiOut.destination) platform::SelectListItem(window, kMidiOutDestinationListId, index);
    }
}

void ShowMidiDeviceWindow(UiPart& ui, WindowHandle owner) {
    // A handle whose window no longer exists counts as no window, and a new one is built.
    if (ui.midiDeviceWindow != nullptr && platform::WindowExists(ui.midiDeviceWindow)) {
        platform::ShowToolWindow(ui.midiDeviceWindow);
        // Ports and JACK may have changed while the window was hidden, so these are read again.
        // The sync line needs no refresh: its callback stays installed and keeps the label current
        // in a hidden window.
        ShowAvailability(ui);
        FillDeviceList(ui);
        FillMidiOutDestinationList(ui);
        UpdateConnectedLabel(ui.midi);
        return;
    }
    const WindowHandle window =
        platform::CreateToolWindow(CentredWindowSetup(owner, kCaption, kOuterSize, &HandleMidiWindowEvent, &ui));
    if (window == nullptr) return;
    // The controls are made before the handle is stored, so no update can reach a half-built
    // window, and a failure leaves no callbacks behind.
    if (!BuildControls(ui, window)) {
        platform::DestroyWindowNow(window);
        return;
    }
    // Stored ahead of the callbacks and the fills below, as all of them find the window through
    // it.
    ui.midiDeviceWindow = window;
    // The three callbacks that just display take a pointer to a const UI. The fourth captures the
    // UI itself, because FillMidiOutDestinationList takes it as non-const.
    const UiPart* shown = &ui;
    ui.midi.midiWindowViews = {
        [shown](std::u16string_view text) { ShowStatus(*shown, text); },
        [shown](const MidiPort& port) { ShowConnected(*shown, port); },
        [shown](bool midiClock, std::u16string_view line) { ShowSync(*shown, midiClock, line); },
        [&ui] {
            // Brings the enabled states, the ticks and the port line up to date along with the
            // destinations, so a change in what is available shows in an open window.
            ShowAvailability(ui);
            FillMidiOutDestinationList(ui);
        },
    };
    FillDeviceList(ui);
    FillMidiOutDestinationList(ui);
    UpdateConnectedLabel(ui.midi);
    ShowAvailability(ui);
    // The choice of clock may have been made before the window existed.
    UpdateSyncDisplay(ui.midi);
    // Shown once everything is filled in, then painted at once without waiting for the message
    // loop.
    platform::ShowToolWindow(window);
    platform::PaintWindowNow(window);
}

WindowHandle MidiDeviceWindow(const UiPart& ui) { return ui.midiDeviceWindow; }

// Does nothing without a window. The destroy event also empties midiWindowViews, so no callback
// keeps pointing at this UI.
void DestroyMidiDeviceWindow(UiPart& ui) {
    // midiDeviceWindow is cleared by the destroy event.
    if (ui.midiDeviceWindow != nullptr) platform::DestroyWindowNow(ui.midiDeviceWindow);
}

}  // namespace quillmark
