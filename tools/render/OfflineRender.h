#pragma once
// Plays a card through the program's own sequencer and engine without a device: the engine's
// timeline steps it from the rendered frame count, step 0 on frame 0, as it does from a
// device's periods in the running program.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/Instruments.h"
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
// preset 0 and off, sends 0, silence detection on) and inserts the card (grid into the live
// pattern, then its settings). The machine is fresh (the panel in its start state).
void InsertCard(RenderMachine& machine, const PunchCard& card);

// The frames between two steps on the grid the inserted card's tempo gives the run.
double RunFramesPerStep(RenderMachine& machine);

// Starts the transport as the run switch does: step 0 sounds on the next frame rendered. The
// card is inserted and the instruments are loaded.
void PressRun(RenderMachine& machine);

// InsertCard, then PressRun.
void StartMachineWithCard(RenderMachine& machine, const PunchCard& card);

// By instrument number: whether the inserted card can ever sound it, i.e. it is switched on
// on a line with a hole and its fader up. Nothing changes those while a render runs.
std::array<bool, kInstrumentCount> InstrumentsInUse(const RenderMachine& machine);

// Decodes the instruments in use into the machine (a one-frame silent stand-in for each
// other one, so every instrument keeps its number in the store, which the sends go by) and
// fills its line table. False when one in use does not decode.
bool LoadInstrumentsInUse(RenderMachine& machine, const std::array<bool, kInstrumentCount>& inUse);

// Where rendered blocks go, in order, as they are rendered. False stops the render.
class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual bool Take(std::span<const int16_t> interleaved) = 0;
};

// Renders frames of interleaved 16-bit stereo from the machine StartMachineWithCard left
// running, one block at a time into sink.
// Holds one block, whatever the length. False when the sink refused a block.
bool RenderRunningMachine(RenderMachine& machine, uint64_t frames, SampleSink& sink);

// The same render, kept in memory whole.
std::vector<int16_t> RenderRunningMachine(RenderMachine& machine, uint64_t frames);

}  // namespace quillmark::render
