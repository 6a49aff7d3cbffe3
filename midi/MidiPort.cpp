/*
 * Opens and closes the MIDI input port of one machine and carries what arrives there to the GUI.
 * GUI code changes the MidiPort state through OpenMidiInput and CloseMidiInput, which refresh the
 * window's label and post a connection notification; HandleMidiNotification passes such codes on
 * to their handlers. The MIDI thread enters at MidiInputCallback, which reads ownerWindow and
 * timelineEngine and posts the packed message. Both should be set before a port opens: without an
 * owner window, messages and connection notifications are dropped.
 */
#include "midi/MidiPort.h"

#include <algorithm>
#include <chrono>

#include "cards/Utf8.h"
#include "midi/MidiClockSync.h"
#include "midi/LinkSync.h"
#include "midi/InstrumentOutputs.h"
#include "midi/MidiLearn.h"
#include "midi/MidiOut.h"
#include "midi/MidiPart.h"
#include "midi/MidiProfiles.h"
#include "midi/ShortMessage.h"
#include "platform/MidiInput.h"
#include "sequencer/AppMessages.h"
#include "audio/AudioEngine.h"

namespace quillmark {

namespace {

// Named, so a part going unhooks only itself (a fresh part may have hooked in meanwhile).
struct SyncLineHook {
    MidiPart* midi;
    void operator()() const {
        UpdateSyncDisplay(*midi);
        PassTempoToLink(*midi);
    }
};

}  // namespace

MidiPart::MidiPart(SequencerPart& sequencerPart)
    : sequencer(sequencerPart),
      midiSender(sequencerPart.sound.audioEngine, &midiPort.ownerWindow),
      linkSync(sequencerPart.sound.audioEngine) {
    // The input callback is handed just the MidiPort, so the engine it feeds has to be reachable
    // from there.
    midiPort.timelineEngine = &sequencer.sound.audioEngine;
    // The hook holds a raw pointer to this part, which is why the destructor has to take it out
    // again.
    sequencer.tempoChanged = SyncLineHook{this};
}

// No closed notification and no views: the UI that would take them has gone by now.
MidiPart::~MidiPart() {
    // target gives null when tempoChanged is empty or holds another kind of callable, so the
    // stored pointer is compared only for a hook of this type.
    if (const SyncLineHook* hook = sequencer.tempoChanged.target<SyncLineHook>(); hook != nullptr && hook->midi == this) {
        sequencer.tempoChanged = nullptr;
    }
    if (midiPort.open) platform::CloseMidiInputPort(midiPort.input);
}

bool IsMidiNotification(uintptr_t wParam) {
    // The codes form one unbroken range, 0x10000 to 0x1000B, so a code added at the end has to
    // become the new upper bound here. A short message stays outside it: the bytes 0x90 0x00 0x01
    // pack to 0x10090, just above.
    return wParam >= kMidiConnectionChanged && wParam <= kMidiOutGone;
}

std::u16string WidenAscii(std::string_view text) {
    std::u16string wide;
    wide.reserve(text.size());
    // Without the unsigned cast, a byte such as 0xC3 would be negative where char is signed and
    // would pass the test. A two-byte UTF-8 letter comes out as two question marks.
    for (const char c : text) wide.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
    return wide;
}

// Forgets the input handle without closing it, so an open port has to be closed beforehand.
// timelineEngine keeps its value.
void ResetMidiPort(MidiPort& port) {
    port.ownerWindow = nullptr;
    port.open = false;
    port.input = nullptr;
    port.deviceId = -1;
    port.deviceName.clear();
    port.statusText = u"Learn status: idle";
    port.missingDevice.clear();
}

std::u16string MissingDeviceText(std::u16string_view name) {
    return u"MIDI device no longer connected: " + std::u16string(name);
}

namespace {

// A name that is not valid UTF-8 is still shown, its stray bytes as '?'.
std::u16string DeviceName(const std::string& name) {
    if (std::optional<std::u16string> wide = Utf8ToUtf16(name)) return *wide;
    return WidenAscii(name);
}

void PostConnection(const MidiPort& port, bool opened) {
    const platform::WindowHandle owner = port.ownerWindow.load();
    if (owner != nullptr) platform::PostAppMessage(owner, WM_APP_MIDI, kMidiConnectionChanged, opened ? 1 : 0);
}

}  // namespace

std::vector<MidiDeviceInfo> EnumerateMidiInputs(const MidiPart& midi) {
    std::vector<MidiDeviceInfo> devices;
    for (const platform::MidiInputInfo& port :
         platform::ListMidiInputPorts(midi.sequencer.sound.audioEngine.OutputDevice())) {
        devices.push_back({port.id, DeviceName(port.name)});
    }
    // Id order also decides which of several equally named devices OpenMidiInput and
    // RestoreLastMidiDevice meet first.
    std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return devices;
}

namespace {

// Opens the listed port; closed, and false, when it refuses.
bool OpenListed(MidiPart& midi, uint32_t id, std::u16string name) {
    MidiPort& port = midi.midiPort;
    // The address of midiPort is the callback's context, so the part must not move or go while the
    // port is open. Messages may arrive before the fields below are set; the callback does not
    // read those.
    port.input = platform::OpenMidiInputPort(id, MidiInputCallback, &port, midi.sequencer.sound.audioEngine.OutputDevice());
    if (port.input == nullptr) return false;
    port.open = true;
    port.deviceId = static_cast<int32_t>(id);
    port.deviceName = std::move(name);
    // The closed notification posted just before may still be waiting, and with this name emptied
    // it cannot report a device as missing.
    port.missingDevice.clear();
    UpdateConnectedLabel(midi);
    PostConnection(port, true);
    return true;
}

}  // namespace

bool OpenMidiInput(MidiPart& midi, uint32_t id) {
    CloseMidiInput(midi);
    std::u16string name;
    for (const platform::MidiInputInfo& info :
         platform::ListMidiInputPorts(midi.sequencer.sound.audioEngine.OutputDevice())) {
        if (info.id == id) name = DeviceName(info.name);
    }
    // An empty name stands for an id that was not listed; a port listed without a name is refused
    // the same way.
    if (name.empty()) return false;
    return OpenListed(midi, id, std::move(name));
}

bool OpenMidiInput(MidiPart& midi, const MidiDeviceInfo& chosen) {
    CloseMidiInput(midi);
    std::optional<uint32_t> found;
    for (const MidiDeviceInfo& device : EnumerateMidiInputs(midi)) {
        if (device.name != chosen.name) continue;
        // The first device of that name is taken, then replaced if a later one has the chosen id.
        // With equal names at ids 1, 3 and 5 and id 3 chosen, found goes from 1 to 3 and stays
        // there; had 3 gone, it would stay 1.
        if (!found || device.id == chosen.id) found = device.id;
    }
    if (!found) {
        // The closed notification from CloseMidiInput is still to be handled, and its handler
        // takes this name and empties it. Without an owner no notification was posted, and the
        // name would linger until some later disconnection.
        if (midi.midiPort.ownerWindow.load() != nullptr) midi.midiPort.missingDevice = chosen.name;
        SetMidiStatus(midi, MissingDeviceText(chosen.name));
        return false;
    }
    return OpenListed(midi, *found, chosen.name);
}

// With nothing open the label is still refreshed and the notification still posted, so a
// successful OpenMidiInput yields closed, then opened, in that order.
void CloseMidiInput(MidiPart& midi) {
    MidiPort& port = midi.midiPort;
    if (port.open) {
        platform::CloseMidiInputPort(port.input);
        port.input = nullptr;
        port.open = false;
    }
    port.deviceId = -1;
    port.deviceName.clear();
    UpdateConnectedLabel(midi);
    PostConnection(port, false);
}

void MidiInputCallback(void* context, std::span<const uint8_t> bytes, bool placedOnFrame) {
    // Read first: a clock byte's step is due when the byte arrived, not when it is handled.
    const MessageTime arrived = std::chrono::steady_clock::now();
    if (context == nullptr) return;
    const auto& port = *static_cast<MidiPort*>(context);
    // Loaded once, so the handle tested is the handle posted to even if the GUI thread clears
    // ownerWindow meanwhile.
    const platform::WindowHandle owner = port.ownerWindow.load();
    if (owner == nullptr) return;
    if (const std::optional<uint32_t> packed = PackShortMessage(bytes)) {
        const auto status = static_cast<uint8_t>(*packed & 0xFF);
        const bool songPosition = status == kMidiSongPosition;
        // Status bytes from 0xF8 up are single-byte real-time messages and go in with value 0.
        // Song position brings two data bytes, which sit in bits 8 to 15 and 16 to 23 of the
        // packed word.
        if (!placedOnFrame && (status >= 0xF8 || songPosition) && port.timelineEngine != nullptr) {
            const uint16_t value =
                songPosition ? SongPositionOf(static_cast<uint8_t>(*packed >> 8), static_cast<uint8_t>(*packed >> 16)) : 0;
            // Handed over on this thread, so the timeline does not wait for the GUI's message
            // queue.
            port.timelineEngine->PushArrivedMidi(status, arrived, value);
        }
        platform::PostAppMessage(owner, WM_APP_MIDI, *packed, static_cast<intptr_t>(EncodeMessageTime(arrived)));
    }
}

void SetMidiStatus(MidiPart& midi, std::u16string text) {
    // Stored before the view is asked, so the text is kept even while no window shows it.
    midi.midiPort.statusText = std::move(text);
    if (midi.midiWindowViews.showStatus) midi.midiWindowViews.showStatus(midi.midiPort.statusText);
}

std::u16string ConnectedLabelText(const MidiPort& port) {
    return u"Connected to: " + (port.deviceName.empty() ? std::u16string(u"no devices") : port.deviceName);
}

void UpdateConnectedLabel(MidiPart& midi) {
    if (midi.midiWindowViews.showConnected) midi.midiWindowViews.showConnected(midi.midiPort);
}

void HandleMidiNotification(MidiPart& midi, platform::WindowHandle window, uintptr_t code, intptr_t lParam) {
    switch (code) {
        case kMidiConnectionChanged:
            OnMidiConnectionChanged(midi, window, lParam != 0);
            break;
        case kMidiLearnPressed:
            OnLearnPressed(midi);
            break;
        case kMidiClearMappings:
            OnClearMappings(midi);
            break;
        case kMidiSelectInternalClock:
            SelectInternalClock(midi, window);
            break;
        case kMidiSelectMidiClock:
            SelectMidiClock(midi, window);
            break;
        case kMidiSelectLink:
            SelectLink(midi, window);
            break;
        case kMidiSelectJackTransport:
            SelectJackTransport(midi, window);
            break;
        case kMidiClockOutChanged:
            SetClockOut(midi, lParam != 0);
            break;
        case kMidiNotesOutChanged:
            SetNotesOut(midi, lParam != 0);
            break;
        case kMidiTimebaseMasterChanged:
            SetJackTimebaseMaster(midi, lParam != 0);
            break;
        case kMidiInstrumentOutputsChanged:
            ChooseInstrumentOutputs(midi, lParam != 0);
            break;
        case kMidiOutGone:
            WatchMidiOut(midi);
            break;
        default:
            break;
    }
}

}  // namespace quillmark
