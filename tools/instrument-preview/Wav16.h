#pragma once
// Writes interleaved 16-bit stereo as a plain PCM WAV file.

#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::preview {

bool WriteWav16Stereo(const std::string& path, const std::vector<int16_t>& interleaved, uint32_t rate);

}  // namespace quillmark::preview
