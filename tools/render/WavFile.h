#pragma once
// The bytes of a plain PCM WAV file: RIFF header, 16-byte fmt chunk, data chunk.

#include <cstdint>
#include <span>
#include <string>

namespace quillmark::render {

// Interleaved 16-bit stereo at rate frames per second; little-endian on every host.
std::string EncodeWav16Stereo(std::span<const int16_t> interleaved, uint32_t rate);

}  // namespace quillmark::render
