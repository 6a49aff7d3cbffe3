#pragma once
// The MIDI floor's share of one machine: its input port and status line, the MIDI clock it
// follows, learn with the connected device's mappings and profile, and how the device
// window shows them. It drives the machine's sequencer part. GUI thread only, but for the
// port's hand-off from the MIDI thread.

#include <array>
#include <cstdint>
#include <string>

#include "midi/ClockTempoSpread.h"
#include "midi/LinkSync.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiOut.h"
#include "midi/MidiPort.h"
#include "midi/MidiSender.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

// Made with nothing open, the idle status line, the internal clock source with nothing
// measured and the steady clock as counter, learn idle, no mappings, every last controller
// value 0 and no device connected.
struct MidiPart {
    // Hooks itself into the sequencer's tempo changes, so the sync line follows the panel.
    explicit MidiPart(SequencerPart& sequencerPart);
    MidiPart(const MidiPart&) = delete;
    MidiPart& operator=(const MidiPart&) = delete;
    // Closes the input first, so the MIDI thread never posts for a machine that has gone,
    // and unhooks from the sequencer, which outlives it.
    ~MidiPart();

    SequencerPart& sequencer;
    MidiPort midiPort;
    MidiWindowViews midiWindowViews;
    MidiClockState midiClock;
    ClockCounter clockCounter = SteadyCounter;
    ClockTempoSpread clockTempoSpread;
    MidiMappings midiMappings;
    LearnState learnState;
    ControllerValues lastControllerValue{};
    // The name of the connected device; empty when none is, and then profiles do nothing.
    std::u16string lastDeviceName;
    // What the machine sends out over MIDI (midi/MidiOut.h), as the timeline has it.
    MidiOutChoice midiOut;
    // Sends it where the sound output carries no MIDI out of its own.
    MidiSender midiSender;
    // Last, so it goes first: the engine lets go of the session before it is destroyed.
    LinkSync linkSync;
};

}  // namespace quillmark
