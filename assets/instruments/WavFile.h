#pragma once
// The instruments' file form: RIFF/WAVE with the plain 44-byte PCM header, 24-bit stereo.

#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::instruments {

// interleaved holds left, right, left, ... as 24-bit integers.
std::vector<uint8_t> EncodeWav24Stereo(const std::vector<int32_t>& interleaved, uint32_t sampleRate);

// Writes through a temporary file renamed over the target, so an interrupted build never
// leaves a half-written file that looks current. Returns false on any failure.
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace quillmark::instruments
