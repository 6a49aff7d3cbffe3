#pragma once
// One drum machine: the parts its floors own, composed in the order they depend on each
// other, and the main window that shows it. The desktop program makes exactly one; a test,
// the offline renderer or a plugin host may make as many as it likes, each independent of
// the others. GUI thread only, but for the threads its parts run themselves.

#include "app/MainWindowEvents.h"
#include "audio/SoundPart.h"
#include "cards/CardBank.h"
#include "midi/MidiPart.h"
#include "platform/Window.h"
#include "sequencer/SequencerPart.h"
#include "ui/UiPart.h"

namespace quillmark {

// Made in its start state (power on, every fader at 0, 120 BPM, stopped, an empty bank with
// slot 0 selected, no output, no MIDI input, no window); start-up loads and opens the rest.
struct Machine {
    Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    // A machine that goes while it plays stops its clock, closes its MIDI input, joins the
    // clock thread and closes its output first, in that order, as the window's close does.
    ~Machine();

    SoundPart sound;
    CardBank cardBank;
    SequencerPart sequencer{sound};
    MidiPart midi{sequencer};
    UiPart ui{midi, cardBank};

    // None before it is created and again from its destroy event on.
    platform::WindowHandle mainWindow = nullptr;
    WindowDrag windowDrag;
};

// The close of a machine that still has its output or MIDI input open: the order of the
// window's destroy event, without the windows (the machine's main window does that).
void StopMachine(Machine& machine);

}  // namespace quillmark
