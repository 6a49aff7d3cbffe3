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

#include "platform/AudioOutput.h"

namespace quillmark::platform {

struct MidiInputInfo {
    uint32_t id = 0;   // stable for the run; ids may have gaps
    std::string name;  // UTF-8, says which MIDI system the port belongs to
};

// Every input port of every MIDI system that works here; a system that cannot start (no
// sequencer device, no server) is left out, and so are the MIDI outputs of the audio stream
// `audio` (the machine's own, nullptr for none): opened, they would feed the machine its own
// output.
std::vector<MidiInputInfo> ListMidiInputPorts(AudioOutputHandle audio = nullptr);

// Called on the MIDI thread with the bytes of one message as the system delivered them.
// placedOnFrame: the same message has already reached the fill of the audio stream the port
// was opened with, on its frame (a port and a stream of one JACK client).
using MidiBytesSink = void (*)(void* context, std::span<const uint8_t> bytes, bool placedOnFrame);

// Each platform defines MidiInputPort as it likes; nullptr means "no port open".
struct MidiInputPort;
using MidiInputHandle = MidiInputPort*;

// Opens and starts the port with this id under our own port name, its messages going to
// sink with context. Null when the port is gone or cannot be opened. Ports opened before
// stay open: each handle is independent of the others. Where the system can carry the
// port beside the audio stream `audio` (the machine's own output, nullptr for none), its
// messages also reach that stream's fill, each on its frame.
MidiInputHandle OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context,
                                  AudioOutputHandle audio = nullptr);
// Stops delivery for that port; once it returns its sink is not called again. Frees the
// handle. Harmless for nullptr.
void CloseMidiInputPort(MidiInputHandle port);

}  // namespace quillmark::platform
