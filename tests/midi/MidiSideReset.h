#pragma once
// The MIDI side at its start state for a test that has its own main window: no port open,
// internal clock, learn idle, no mappings, no device; settings written into a folder of the
// test's own while it lives.

#include <string>

#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessDirectories.h"
#include "platform/headless/HeadlessMidiInput.h"
#include "tests/files/TempFolder.h"

namespace quillmark::testing {

inline void ResetMidiSide() {
    CloseMidiInput(midiPort);
    ResetMidiPort(midiPort);
    ResetMidiClockSync();
    ResetMidiLearn();
    ResetMidiProfiles();
    platform::headless::ResetHeadlessMidi();
}

// Resets the MIDI side on entering and on leaving; the owner window receives the posts.
class MidiSideScope {
public:
    explicit MidiSideScope(platform::WindowHandle owner) {
        platform::SetProgramDirectoryOverride(settings_.Path());
        ResetMidiSide();
        midiPort.ownerWindow = owner;
    }
    ~MidiSideScope() {
        ResetMidiSide();
        platform::SetProgramDirectoryOverride("");
    }
    MidiSideScope(const MidiSideScope&) = delete;
    MidiSideScope& operator=(const MidiSideScope&) = delete;

private:
    TempFolder settings_;
};

}  // namespace quillmark::testing
