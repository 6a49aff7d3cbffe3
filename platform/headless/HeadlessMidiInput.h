#pragma once
// Test-facing side of the headless MIDI input (platform/MidiInput.h): the test decides which
// ports exist and which fail to open, and feeds bytes into the open one as its driver would.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "platform/MidiInput.h"

namespace quillmark::platform::headless {

// No ports, none failing, nothing open.
void ResetHeadlessMidi();
void SetHeadlessMidiPorts(std::vector<MidiInputInfo> ports);
// Opening this id fails (the port is listed but refuses).
void FailHeadlessMidiOpen(uint32_t id);
// The id of the open port, none when closed.
std::optional<uint32_t> OpenHeadlessMidiPort();
// Delivers one message to the open port's sink on the calling thread; false when closed.
bool FeedHeadlessMidi(std::span<const uint8_t> bytes);
bool FeedHeadlessMidi(std::initializer_list<uint8_t> bytes);

}  // namespace quillmark::platform::headless
