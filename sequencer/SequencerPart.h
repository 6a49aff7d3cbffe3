#pragma once
// The sequencer floor's share of one machine: the panel model, the transport and the live
// pattern, what the mouse holds and drags, and what it last told the engine's timeline. It
// plays through the machine's sound part, which the machine owns beside it. GUI thread only.

#include <functional>

#include "audio/SoundPart.h"
#include "platform/Window.h"
#include "sequencer/ControlDrag.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepLateness.h"
#include "sequencer/StepPlayback.h"

namespace quillmark {

struct SequencerPart {
    explicit SequencerPart(SoundPart& soundPart) : sound(soundPart) {}
    SequencerPart(const SequencerPart&) = delete;
    SequencerPart& operator=(const SequencerPart&) = delete;

    SoundPart& sound;
    PanelState panel;
    Transport transport;
    HeldButtons held;
    ControlDrag controlDrag;
    StepLateness stepLateness;
    // The power switch was pressed; the program is about to end.
    bool powerOffPending = false;
    // Editing the pattern takes the resting card out of the slot picture, which is drawn a
    // floor above this one: the machine passes the eject in; none set, none called.
    std::function<void(platform::WindowHandle window)> slotCardEjector;
    // The MIDI device window's sync line shows the panel tempo; the MIDI part, a floor
    // above, sets this while it lives and every tempo change of the panel calls it.
    std::function<void()> tempoChanged;
    // The score the timeline plays, as last handed down; the position edits' count, which
    // the timeline's events carry; whether the playhead timer runs.
    StepScore publishedScore;
    uint32_t playheadGeneration = 0;
    bool playheadTimerRunning = false;
};

}  // namespace quillmark
