#pragma once
// Test-facing side of the headless MIDI input (platform/MidiInput.h): the test decides which
// ports exist and which fail to open, and feeds bytes into an open one as its driver would.
// Any number of ports may be open at once; the test reaches the most recently opened one
// still open.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "platform/MidiInput.h"

namespace quillmark::platform::headless {

// No ports, none failing, nothing open. Handles still held stay safe to close.
void ResetHeadlessMidi();
void SetHeadlessMidiPorts(std::vector<MidiInputInfo> ports);
// Opening this id fails (the port is listed but refuses).
void FailHeadlessMidiOpen(uint32_t id);
// The id of the most recently opened port still open, none when none is.
std::optional<uint32_t> OpenHeadlessMidiPort();
// How many ports are open.
std::size_t OpenHeadlessMidiPortCount();
// Delivers one message to the sink of the port OpenHeadlessMidiPort names, on the calling
// thread; false when none is open.
bool FeedHeadlessMidi(std::span<const uint8_t> bytes);
bool FeedHeadlessMidi(std::initializer_list<uint8_t> bytes);

}  // namespace quillmark::platform::headless
