/*
 * Opens and closes the MIDI input and carries its messages over to the GUI thread.
 * MidiInputCallback stamps and packs the bytes on the MIDI thread and posts them to the owner
 * window; the GUI thread then handles them. Opening and closing post a connection notification on
 * the same path, and HandleMidiNotification passes it on with the menu-like codes. The owner
 * window must be set before a port is opened, or messages and notifications are dropped.
 */
#include "midi/MidiPort.h"

#include <algorithm>
#include <chrono>

#include "cards/Utf8.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiProfiles.h"
#include "midi/ShortMessage.h"
#include "platform/MidiInput.h"
#include "sequencer/AppMessages.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepPlayback.h"

namespace quillmark {

MidiPort midiPort;
MidiWindowViews midiWindowViews;

// The test relies on the codes being consecutive, from 0x10000 to 0x10004; a new code has to
// extend that range and this check.
bool IsMidiNotification(uintptr_t wParam) {
    return wParam >= kMidiConnectionChanged && wParam <= kMidiSelectMidiClock;
}

std::u16string WidenAscii(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) wide.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
    return wide;
}

// Only the fields are reset; the system's port is not closed. CloseMidiInput has to come first if
// one is open, since it skips the closing once open is false.
void ResetMidiPort(MidiPort& port) {
    port.ownerWindow = nullptr;
    port.open = false;
    port.deviceId = -1;
    port.deviceName.clear();
    port.statusText = u"Learn status: idle";
}

namespace {

// A name that is not valid UTF-8 is still shown, its stray bytes as '?'.
std::u16string DeviceName(const std::string& name) {
    if (std::optional<std::u16string> wide = Utf8ToUtf16(name)) return *wide;
    return WidenAscii(name);
}

void PostConnection(const MidiPort& port, bool opened) {
    // The handle is loaded once, so the value tested is the value used.
    const platform::WindowHandle owner = port.ownerWindow.load();
    if (owner != nullptr) platform::PostAppMessage(owner, WM_APP_MIDI, kMidiConnectionChanged, opened ? 1 : 0);
}

}  // namespace

std::vector<MidiDeviceInfo> EnumerateMidiInputs() {
    std::vector<MidiDeviceInfo> devices;
    for (const platform::MidiInputInfo& port : platform::ListMidiInputPorts()) {
        devices.push_back({port.id, DeviceName(port.name)});
    }
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return devices;
}

// The fields are filled only after the system has opened the port, so a failure leaves the closed
// state set by CloseMidiInput. An id that is no longer listed leaves the name empty and fails too.
// The callback keeps the port's address, so the object must outlive the open input.
bool OpenMidiInput(MidiPort& port, uint32_t id) {
    CloseMidiInput(port);
    std::u16string name;
    for (const platform::MidiInputInfo& info : platform::ListMidiInputPorts()) {
        if (info.id == id) name = DeviceName(info.name);
    }
    if (name.empty() || !platform::OpenMidiInputPort(id, MidiInputCallback, &port)) return false;
    port.open = true;
    port.deviceId = static_cast<int32_t>(id);
    port.deviceName = std::move(name);
    UpdateConnectedLabel(port);
    PostConnection(port, true);
    return true;
}

// The label is refreshed and the closed notification posted even when nothing was open. The owner
// window is kept, so another port can be opened afterwards.
void CloseMidiInput(MidiPort& port) {
    if (port.open) {
        platform::CloseMidiInputPort();
        port.open = false;
    }
    port.deviceId = -1;
    port.deviceName.clear();
    UpdateConnectedLabel(port);
    PostConnection(port, false);
}

void MidiInputCallback(void* port, std::span<const uint8_t> bytes) {
    // Read first: a clock byte's step is due when the byte arrived, not when it is handled.
    const StepDueTime arrived = std::chrono::steady_clock::now();
    if (port == nullptr) return;
    const platform::WindowHandle owner = static_cast<MidiPort*>(port)->ownerWindow.load();
    if (owner == nullptr) return;
    if (const std::optional<uint32_t> packed = PackShortMessage(bytes)) {
        // The packed message travels in the word parameter and its arrival time, encoded, in the
        // long one, so a wait in the queue does not shift the time.
        platform::PostAppMessage(owner, WM_APP_MIDI, *packed, static_cast<intptr_t>(EncodeStepDue(arrived)));
    }
}

void SetMidiStatus(std::u16string text) {
    midiPort.statusText = std::move(text);
    // The stored text is shown, since the parameter has been moved from.
    if (midiWindowViews.showStatus != nullptr) midiWindowViews.showStatus(midiPort.statusText);
}

std::u16string ConnectedLabelText(const MidiPort& port) {
    return u"Connected to: " + (port.deviceName.empty() ? std::u16string(u"no devices") : port.deviceName);
}

void UpdateConnectedLabel(const MidiPort& port) {
    if (midiWindowViews.showConnected != nullptr) midiWindowViews.showConnected(port);
}

void HandleMidiNotification(platform::WindowHandle window, uintptr_t code, intptr_t lParam) {
    switch (code) {
        case kMidiConnectionChanged:
            OnMidiConnectionChanged(window, lParam != 0);
            break;
        case kMidiLearnPressed:
            OnLearnPressed();
            break;
        case kMidiClearMappings:
            OnClearMappings();
            break;
        case kMidiSelectInternalClock:
            SelectInternalClock(window);
            break;
        case kMidiSelectMidiClock:
            SelectMidiClock(window);
            break;
        default:
            break;
    }
}

}  // namespace quillmark
