#pragma once
// The profile of the connected device: its learnt mappings, kept per device name in the
// settings file, the device remembered for the next start, and what happens when a device
// is connected or disconnected. GUI thread only.

#include <string>
#include <string_view>

#include "platform/Window.h"

namespace quillmark {

// The name of the connected device; empty when none is, and then profiles do nothing.
extern std::u16string lastDeviceName;

// No device connected. The file is not touched.
void ResetMidiProfiles();

// "DEVICE:" + the device name with every '[', ']', CR and LF made '_'.
std::u16string ProfileSectionName();
// Whether the connected device has a stored profile (even an empty one).
bool ProfileExists();
// Remembers the device and replaces its section with midiMappings; false when the file
// could not be written (the status line says so). Nothing to do, and true, without a device.
bool SaveProfile();
// midiMappings from the device's section; values out of range or unreadable are dropped.
void LoadProfile();

// The device name as "LastMidiDevice" holds it: a line break or NUL cannot stand in a
// settings line, so each becomes '_', and blanks at the ends would not read back.
std::u16string StoredDeviceName(std::u16string_view name);
// Writes "LastMidiDevice"; false when that failed.
bool SaveLastDeviceName();

// At start: opens the remembered device when it is present, else says it is missing.
void RestoreLastMidiDevice();

// The handler of the connection notification.
void OnMidiConnectionChanged(platform::WindowHandle window, bool opened);

}  // namespace quillmark
