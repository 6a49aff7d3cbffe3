#pragma once
// The MIDI input of one machine: which port is open, the MIDI status line, and the
// hand-off of every short message from the MIDI thread to the machine's main window as a
// posted WM_APP_MIDI. Everything but MidiInputCallback runs on the GUI thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MidiInput.h"
#include "platform/Window.h"

namespace quillmark {

struct MidiPart;
class AudioEngine;

// WM_APP_MIDI word parameters that are notifications; a short message always has a status
// byte of 0x80 or more in its lowest byte, so neither can be taken for the other.
inline constexpr uintptr_t kMidiConnectionChanged = 0x10000;  // lParam 1 opened, 0 closed
inline constexpr uintptr_t kMidiLearnPressed = 0x10001;
inline constexpr uintptr_t kMidiClearMappings = 0x10002;
inline constexpr uintptr_t kMidiSelectInternalClock = 0x10003;
inline constexpr uintptr_t kMidiSelectMidiClock = 0x10004;
inline constexpr uintptr_t kMidiSelectJackTransport = 0x10005;
inline constexpr uintptr_t kMidiSelectLink = 0x10006;
inline constexpr uintptr_t kMidiClockOutChanged = 0x10007;  // lParam 1 on, 0 off
inline constexpr uintptr_t kMidiNotesOutChanged = 0x10008;  // lParam 1 on, 0 off
inline constexpr uintptr_t kMidiTimebaseMasterChanged = 0x10009;  // lParam 1 on, 0 off
inline constexpr uintptr_t kMidiInstrumentOutputsChanged = 0x1000A;  // lParam 1 on, 0 off
// MIDI out's port refused a send (its device went away): from the sending thread.
inline constexpr uintptr_t kMidiOutGone = 0x1000B;

bool IsMidiNotification(uintptr_t wParam);

struct MidiPort {
    // Written at start-up before any input opens and cleared at the close; the MIDI thread
    // reads it.
    std::atomic<platform::WindowHandle> ownerWindow{nullptr};
    // Whose timeline gets the clock and transport bytes; set when the part is made.
    AudioEngine* timelineEngine = nullptr;
    bool open = false;
    platform::MidiInputHandle input = nullptr;  // while open
    int32_t deviceId = -1;
    std::u16string deviceName;  // empty when none is open
    std::u16string statusText = u"Learn status: idle";
    // The device chosen last that was gone when it was to be opened; the closed
    // notification that follows names it instead of the plain disconnection.
    std::u16string missingDevice;
};

struct MidiDeviceInfo {
    uint32_t id = 0;
    std::u16string name;
};

// Nothing open, no owner, the idle status line.
void ResetMidiPort(MidiPort& port);

// The input ports of every MIDI system that works here, in id order, but for the machine's
// own output's MIDI out.
std::vector<MidiDeviceInfo> EnumerateMidiInputs(const MidiPart& midi);
// Closes the MIDI part's port first (posting the closed notification), then opens the port
// with this id; on success posts the opened notification. False, and closed, when it cannot
// be opened.
bool OpenMidiInput(MidiPart& midi, uint32_t id);
// The same for a device chosen from an earlier listing: ports come and go meanwhile, so it
// is found again by its name (its id breaking a tie between equal names). A device no longer
// listed is said in the status line, "MIDI device no longer connected: " and its name.
bool OpenMidiInput(MidiPart& midi, const MidiDeviceInfo& chosen);
// The status line when the chosen device is gone.
std::u16string MissingDeviceText(std::u16string_view name);
void CloseMidiInput(MidiPart& midi);

// The MIDI thread's entry: a complete short message is posted to the owner window as it
// came; anything else is dropped. Clock and transport bytes also go to the timeline, by
// their arrival time, unless their system placed them on their frame already.
void MidiInputCallback(void* port, std::span<const uint8_t> bytes, bool placedOnFrame);

// The MIDI device window lives on a higher floor; once it exists it hands in how it shows
// what changes here (the MIDI part's midiWindowViews). Unset entries are skipped.
struct MidiWindowViews {
    std::function<void(std::u16string_view text)> showStatus;
    std::function<void(const MidiPort& port)> showConnected;
    std::function<void(bool midiClock, std::u16string_view line)> showSync;
    // Where MIDI out goes changed (chosen, gone, back): the window shows it again.
    std::function<void()> showMidiOut;
};

// The status line; the MIDI device window shows it once it exists.
void SetMidiStatus(MidiPart& midi, std::u16string text);
// The device window's "connected" label; nothing to refresh while it does not exist.
void UpdateConnectedLabel(MidiPart& midi);
// "Connected to: " and the device's name, or "no devices".
std::u16string ConnectedLabelText(const MidiPort& port);

// The notification codes, each to its handler.
void HandleMidiNotification(MidiPart& midi, platform::WindowHandle window, uintptr_t code, intptr_t lParam);

// ASCII text (numbers, element names) as status-line text.
std::u16string WidenAscii(std::string_view text);

}  // namespace quillmark
