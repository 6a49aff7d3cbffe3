/*
 * Builds the complete WAV image in memory, a 44-byte header and then the samples, and writes it in
 * one go.
 */
#include "tools/instrument-preview/Wav16.h"

#include <cstdio>

namespace quillmark::preview {
namespace {

// Appends the low bytes of v, lowest first whatever the host's byte order: 0x1234 in two bytes
// becomes 34 12.
void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

}  // namespace

bool WriteWav16Stereo(const std::string& path, const std::vector<int16_t>& interleaved, uint32_t rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) bytes.push_back(static_cast<uint8_t>(c));
    // The size that follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    Put(bytes, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, 2, 2);
    Put(bytes, rate, 4);
    Put(bytes, rate * 4, 4);
    Put(bytes, 4, 2);
    Put(bytes, 16, 2);
    for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
    Put(bytes, dataBytes, 4);
    for (int16_t s : interleaved) Put(bytes, static_cast<uint16_t>(s), 2);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write, and its own flush errors
    // count.
    return std::fclose(file) == 0 && written;
}

}  // namespace quillmark::preview
