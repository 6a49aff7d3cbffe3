/*
 * Packs samples into a 24-bit stereo WAV image in memory and writes byte images to disk. Encoding
 * and writing are separate steps, so the whole file exists in memory before the disk is touched.
 * Header fields and samples are stored byte by byte, low byte first, whatever the byte order of
 * the machine.
 */
#include "assets/instruments/WavFile.h"

#include <cstdio>
#include <filesystem>

namespace quillmark::instruments {
namespace {

void Put16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
    Put16(at, v & 0xFFFF);
    Put16(at + 2, v >> 16);
}

void PutTag(uint8_t* at, const char* tag) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(tag[k]);
}

}  // namespace

std::vector<uint8_t> EncodeWav24Stereo(const std::vector<int32_t>& interleaved, uint32_t sampleRate) {
    constexpr uint32_t kChannels = 2, kBytesPerSample = 3, kHeaderBytes = 44;
    // Sizes are 32-bit, so the data and header together must stay below 4 GiB; a 960000-frame file
    // needs 5760000 data bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size()) * kBytesPerSample;
    std::vector<uint8_t> out(kHeaderBytes + dataBytes);
    uint8_t* h = out.data();
    PutTag(h, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
    Put32(h + 4, 36 + dataBytes);
    PutTag(h + 8, "WAVE");
    PutTag(h + 12, "fmt ");
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // integer PCM
    Put16(h + 22, kChannels);
    Put32(h + 24, sampleRate);
    Put32(h + 28, sampleRate * kChannels * kBytesPerSample);
    Put16(h + 32, kChannels * kBytesPerSample);
    Put16(h + 34, kBytesPerSample * 8);
    PutTag(h + 36, "data");
    Put32(h + 40, dataBytes);
    uint8_t* d = h + kHeaderBytes;
    for (int32_t sample : interleaved) {
        // Keeps the two's complement bits, so -2 is stored as FE FF FF. The top byte is dropped,
        // so samples must fit 24 bits.
        const uint32_t bits = static_cast<uint32_t>(sample);
        *d++ = static_cast<uint8_t>(bits);
        *d++ = static_cast<uint8_t>(bits >> 8);
        *d++ = static_cast<uint8_t>(bits >> 16);
    }
    return out;
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Writing beside the target and renaming at the end leaves an existing file untouched if
    // writing fails.
    const std::string temporary = path + ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    if (written && closed) {
        std::filesystem::rename(temporary, path, error);
        if (!error) return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace quillmark::instruments
