/*
 * Builds a whole WAV file in one string: a 44-byte header, then the samples. The sizes in the
 * header are computed from the sample count before anything is appended, so no field has to be
 * patched afterwards.
 */
#include "WavFile.h"

#include <bit>
#include <cstring>

namespace quillmark::render {
namespace {

// Lowest byte first: 48000 is 0xBB80, so four bytes come out as 80 BB 00 00.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

}  // namespace

std::string EncodeWav16Stereo(std::span<const int16_t> interleaved, uint32_t rate) {
    constexpr uint32_t kChannels = 2;
    constexpr uint32_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<uint32_t>(interleaved.size() * kBytesPerSample);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, 16, 4);  // fmt chunk size
    PutLittleEndian(out, 1, 2);   // PCM
    PutLittleEndian(out, kChannels, 2);
    PutLittleEndian(out, rate, 4);
    // Bytes per second: 48000 * 2 * 2 = 192000.
    PutLittleEndian(out, rate * kChannels * kBytesPerSample, 4);
    PutLittleEndian(out, kChannels * kBytesPerSample, 2);
    PutLittleEndian(out, 16, 2);
    out += "data";
    PutLittleEndian(out, dataBytes, 4);
    const std::size_t header = out.size();
    out.resize(header + dataBytes);
    char* data = out.data() + header;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(data, interleaved.data(), dataBytes);
    } else {
        for (int16_t sample : interleaved) {
            const auto bits = static_cast<uint16_t>(sample);
            *data++ = static_cast<char>(bits & 0xFF);
            *data++ = static_cast<char>(bits >> 8);
        }
    }
    return out;
}

}  // namespace quillmark::render
