#pragma once
// The profile of the connected device: its learnt mappings, kept per device name for the
// run (the settings file keeps them across runs once it exists), and what happens when a
// device is connected or disconnected. GUI thread only.

#include <string>

#include "platform/Window.h"

namespace quillmark {

// The name of the connected device; empty when none is, and then profiles do nothing.
extern std::u16string lastDeviceName;

// No device, no stored profiles.
void ResetMidiProfiles();

// "DEVICE:" + the device name with every '[', ']', CR and LF made '_'.
std::u16string ProfileSectionName();
// Whether the connected device has a stored profile (even an empty one).
bool ProfileExists();
void SaveProfile();
void LoadProfile();

// The handler of the connection notification.
void OnMidiConnectionChanged(platform::WindowHandle window, bool opened);

}  // namespace quillmark
