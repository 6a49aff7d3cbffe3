#pragma once
// The profile of the connected device: its learnt mappings, kept per device name in the
// settings file, the device remembered for the next start, and what happens when a device
// is connected or disconnected. GUI thread only.

#include <string>
#include <string_view>

#include "platform/Window.h"

namespace quillmark {

struct MidiPart;

// The connected device is the MIDI part's lastDeviceName; while it is empty (no device),
// profiles do nothing.

// "DEVICE:" + the device name with every '[', ']', CR, LF and NUL made '_', and so are the
// blanks that end it, which the store cannot keep.
std::u16string ProfileSectionName(const MidiPart& midi);
// Whether the connected device has a stored profile (even an empty one).
bool ProfileExists(const MidiPart& midi);
// Remembers the device and replaces its section with midiMappings; false when the file
// could not be written (the status line says so). Nothing to do, and true, without a device.
bool SaveProfile(MidiPart& midi);
// midiMappings from the device's section; values out of range or unreadable are dropped.
void LoadProfile(MidiPart& midi);

// The device name as "LastMidiDevice" holds it: a line break or NUL cannot stand in a
// settings line, so each becomes '_', and blanks at the ends would not read back.
std::u16string StoredDeviceName(std::u16string_view name);
// Writes "LastMidiDevice"; false when that failed.
bool SaveLastDeviceName(MidiPart& midi);

// At start: opens the remembered device when it is present, else says it is missing.
void RestoreLastMidiDevice(MidiPart& midi);

// The handler of the connection notification.
void OnMidiConnectionChanged(MidiPart& midi, platform::WindowHandle window, bool opened);

}  // namespace quillmark
