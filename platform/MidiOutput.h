#pragma once
// MIDI output as the portable code sees it, where the sound output's own client carries no
// MIDI out (everywhere but JACK): the output ports the computer offers, and those opened
// from them, each open port a handle of its own (one per machine). A message is sent at once
// by the thread that calls; the caller waits for its time itself and passes that time along
// (a system that schedules may use it, the headless twin records it). A port whose device
// went away refuses every send from then on and says it is gone. Nothing here throws.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::platform {

// Every output port of every MIDI system that works here, by names that say which system
// they belong to ("ALSA: ...", "winmm: ..."); a system that cannot start is left out.
std::vector<std::string> ListMidiOutputPorts();

// Each platform defines MidiOutputPort as it likes; nullptr means "no port open".
struct MidiOutputPort;
using MidiOutputHandle = MidiOutputPort*;

// Opens the first listed port of this name. Null when it is not there or refuses.
MidiOutputHandle OpenMidiOutputPort(std::string_view name);
// Sends one short message (a status byte and its data bytes, 1 to 3 in all) now; `due` is
// the steady-clock time it was meant for. False when it could not be sent (the port is gone,
// or the bytes are no short message). One thread at a time per port.
bool SendMidiOutput(MidiOutputHandle port, std::span<const uint8_t> bytes,
                    std::chrono::steady_clock::time_point due);
// Whether the port's device has gone (a refused send, or no longer listed by its system).
// May be asked from another thread than the sender's. True for nullptr.
bool MidiOutputGone(MidiOutputHandle port);
// Closes the port and frees the handle. Harmless for nullptr.
void CloseMidiOutputPort(MidiOutputHandle port);

}  // namespace quillmark::platform
