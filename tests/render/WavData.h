#pragma once
// Reads back the WAV files the renderer writes, checking every header field a player needs.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::testing {

inline uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
    uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k) value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(k)]);
    return value;
}

// The interleaved samples of a canonical 48 kHz 16-bit stereo PCM file; none for anything else.
inline std::optional<std::vector<int16_t>> ReadStereo48k16(const std::string& bytes) {
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        return std::nullopt;
    }
    const uint32_t dataBytes = LittleEndian(bytes, 40, 4);
    const bool header = LittleEndian(bytes, 4, 4) == 36 + dataBytes && LittleEndian(bytes, 16, 4) == 16 &&
                        LittleEndian(bytes, 20, 2) == 1 && LittleEndian(bytes, 22, 2) == 2 &&
                        LittleEndian(bytes, 24, 4) == 48000 && LittleEndian(bytes, 28, 4) == 192000 &&
                        LittleEndian(bytes, 32, 2) == 4 && LittleEndian(bytes, 34, 2) == 16;
    if (!header || bytes.size() != 44u + dataBytes || dataBytes % 4 != 0) return std::nullopt;
    std::vector<int16_t> samples(dataBytes / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(LittleEndian(bytes, 44 + 2 * i, 2));
    }
    return samples;
}

}  // namespace quillmark::testing
