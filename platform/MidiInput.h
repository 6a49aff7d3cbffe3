#pragma once
// MIDI input as the portable code sees it: the input ports the machine offers, and at most
// one of them open. Each complete short message (status byte first, one to three bytes) is
// handed to the sink on the platform's MIDI thread, in arrival order; system exclusive and
// other long messages never reach it. Nothing here throws.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillmark::platform {

struct MidiInputInfo {
    uint32_t id = 0;   // stable for the run; ids may have gaps
    std::string name;  // UTF-8, says which MIDI system the port belongs to
};

// Every input port of every MIDI system that works here; a system that cannot start (no
// sequencer device, no server) is left out.
std::vector<MidiInputInfo> ListMidiInputPorts();

// Called on the MIDI thread with the bytes of one message as the system delivered them.
using MidiBytesSink = void (*)(void* context, std::span<const uint8_t> bytes);

// Closes whatever is open, then opens and starts the port with this id under our own
// port name. False when the port is gone or cannot be opened; then nothing is open.
bool OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context);
// Stops delivery; once it returns the sink is not called again. Harmless when nothing is open.
void CloseMidiInputPort();

}  // namespace quillmark::platform
