#pragma once
// A MIDI short message as winmm hands it over: one word, the status byte in bits 0-7 and
// the data bytes above it, with nothing that says how many bytes are meant. The status byte
// says it; this turns the word back into the bytes the portable code takes.

#include <cstddef>
#include <cstdint>

namespace quillmark::platform {

// Writes the message's bytes to out and returns how many (1 to 3). 0 for what is no short
// message a sink should see: a word without a status byte, system exclusive (its bytes come
// in long buffers) and active sensing, which every driver here drops.
std::size_t UnpackMidiWord(uint32_t word, uint8_t (&out)[3]);

}  // namespace quillmark::platform
