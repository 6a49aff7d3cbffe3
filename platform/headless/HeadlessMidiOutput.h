#pragma once
// Test-facing side of the headless MIDI output (platform/MidiOutput.h): the test decides which
// ports exist, makes one vanish (its open handles go "gone" and refuse every send) or come
// back, and reads what was sent, with the time each was due and the time it was sent.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MidiOutput.h"

namespace quillmark::platform::headless {

// No ports, nothing recorded. Handles still held stay safe to use and close.
void ResetHeadlessMidiOutput();
void SetHeadlessMidiOutputPorts(std::vector<std::string> ports);
// The port leaves the listing, and the handles open on it are gone for good.
void VanishHeadlessMidiOutput(const std::string& name);
// The port is listed again (opening it gives a fresh handle).
void ReturnHeadlessMidiOutput(const std::string& name);

struct SentOutMessage {
    std::string port;
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point due;
    std::chrono::steady_clock::time_point sentAt;  // the steady clock when the send was made
};
// What was sent since the last call, in the order sent.
std::vector<SentOutMessage> TakeHeadlessMidiOutput();
// Waits until `count` messages wait to be taken, or the timeout passes; whether they do.
bool WaitForHeadlessMidiOutput(std::size_t count, std::chrono::milliseconds timeout);
// How many handles are open (gone ones included).
std::size_t OpenHeadlessMidiOutputCount();

}  // namespace quillmark::platform::headless
