#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "audio/AudioEngine.h"

namespace quillmark {

// Decodes a RIFF/WAVE block (integer PCM or 32-bit float, mono or stereo) into a sample at
// the file's own rate. Never reads outside [bytes, bytes + size); nullopt for any bad block.
std::optional<SampleData> DecodeWav(const uint8_t* bytes, std::size_t size);

}  // namespace quillmark
