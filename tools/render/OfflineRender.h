#pragma once
// Plays a card through the program's own sequencer and engine without a device or a clock
// thread: steps come from a simulated clock at the card's tempo and, as in the running
// program, sound on the frame they are due plus the engine's constant scheduling latency.

#include <cstdint>
#include <vector>

#include "audio/SoundPart.h"
#include "cards/PunchCard.h"
#include "sequencer/SequencerPart.h"

namespace quillmark::render {

// The parts of a machine that make its sound; each render has its own, so renders on
// several threads at once do not meet.
struct RenderMachine {
    SoundPart sound;
    SequencerPart sequencer{sound};
};

// Prepares the machine's engine as opening the output and start-up would (48 000 Hz, reverb
// preset 0 and off, sends 0, silence detection on), inserts the card (grid into the live
// pattern, then its settings) and starts the transport as the run switch does, sounding
// step 0 at once. The machine is fresh (the panel in its start state) and its instruments
// are loaded already.
void StartMachineWithCard(RenderMachine& machine, const PunchCard& card);

// Renders frames of interleaved 16-bit stereo from the machine StartMachineWithCard left
// running, stepping the sequencer on the simulated clock.
std::vector<int16_t> RenderRunningMachine(RenderMachine& machine, uint64_t frames);

}  // namespace quillmark::render
