#pragma once
// One MIDI short message packed into a word the way WM_APP_MIDI carries it: status byte in
// bits 0-7, first data byte in bits 8-15, second in bits 16-23.

#include <cstdint>
#include <optional>
#include <span>

namespace quillmark {

// The packed form of bytes that make exactly one complete short message: a status byte
// followed by as many data bytes (each below 0x80) as that status takes. None for system
// exclusive, the undefined system bytes (0xF4, 0xF5, 0xF9, 0xFD), a lone data byte, a
// message cut short or one with bytes left over.
std::optional<uint32_t> PackShortMessage(std::span<const uint8_t> bytes);

}  // namespace quillmark
