#pragma once
// MIDI input as the portable code sees it: the input ports the computer offers, and those
// opened from them; each open port is a handle of its own, so several machines in one
// process can each have theirs. Each complete short message (status byte first, one to
// three bytes) is handed to its port's sink on the platform's MIDI thread, in arrival order;
// system exclusive and other long messages never reach it. Nothing here throws.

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

// Each platform defines MidiInputPort as it likes; nullptr means "no port open".
struct MidiInputPort;
using MidiInputHandle = MidiInputPort*;

// Opens and starts the port with this id under our own port name, its messages going to
// sink with context. Null when the port is gone or cannot be opened. Ports opened before
// stay open: each handle is independent of the others.
MidiInputHandle OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context);
// Stops delivery for that port; once it returns its sink is not called again. Frees the
// handle. Harmless for nullptr.
void CloseMidiInputPort(MidiInputHandle port);

}  // namespace quillmark::platform
