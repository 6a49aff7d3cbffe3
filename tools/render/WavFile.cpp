/*
 * Builds the WAV header and streams samples after it as little-endian bytes. Start has to come
 * first, to take up the header's place; Take then gathers samples and passes on a full buffer only
 * when more are waiting; Finish sends the rest and rewrites the header with the final byte count.
 */
#include "WavFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quillmark::render {
namespace {

char* PutLittleEndian(char* out, uint32_t value, int bytes) {
    // The lowest byte goes first: 48000, or 0xBB80, in four bytes is 80 BB 00 00.
    for (int k = 0; k < bytes; ++k) *out++ = static_cast<char>((value >> (8 * k)) & 0xFF);
    return out;
}

}  // namespace

std::array<char, kWavHeaderBytes> WavHeader16Stereo(uint32_t dataBytes, uint32_t rate) {
    constexpr uint32_t kChannels = 2;
    constexpr uint32_t kBytesPerSample = 2;
    std::array<char, kWavHeaderBytes> header;
    char* out = header.data();
    out = std::copy_n("RIFF", 4, out);
    out = PutLittleEndian(out, 36 + dataBytes, 4);
    out = std::copy_n("WAVEfmt ", 8, out);
    out = PutLittleEndian(out, 16, 4);  // fmt chunk size
    out = PutLittleEndian(out, 1, 2);   // PCM
    out = PutLittleEndian(out, kChannels, 2);
    out = PutLittleEndian(out, rate, 4);
    out = PutLittleEndian(out, rate * kChannels * kBytesPerSample, 4);
    out = PutLittleEndian(out, kChannels * kBytesPerSample, 2);
    out = PutLittleEndian(out, 16, 2);
    out = std::copy_n("data", 4, out);
    PutLittleEndian(out, dataBytes, 4);
    return header;
}

bool WavWriter::Start() {
    const auto header = WavHeader16Stereo(0, rate_);
    return out_.Append(std::string_view(header.data(), header.size()));
}

bool WavWriter::Take(std::span<const int16_t> interleaved) {
    // Tested before anything is counted or copied, so a refused block changes nothing, and the
    // total always fits the 32-bit cast in Finish.
    if (dataBytes_ + 2 * uint64_t{interleaved.size()} > kMaxWavDataBytes) return false;
    dataBytes_ += 2 * uint64_t{interleaved.size()};
    for (std::size_t done = 0; done < interleaved.size();) {
        if (held_ == buffer_.size() && !Flush()) return false;
        // Both the buffer's size and held_ are even, so after the flush above there is room for at
        // least one whole sample and the loop always advances.
        const std::size_t count = std::min(interleaved.size() - done, (buffer_.size() - held_) / 2);
        char* into = buffer_.data() + held_;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(into, interleaved.data() + done, 2 * count);
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const auto bits = static_cast<uint16_t>(interleaved[done + i]);
                into[2 * i] = static_cast<char>(bits & 0xFF);
                into[2 * i + 1] = static_cast<char>(bits >> 8);
            }
        }
        held_ += 2 * count;
        done += count;
    }
    return true;
}

bool WavWriter::Flush() {
    const bool ok = out_.Append(std::string_view(buffer_.data(), held_));
    // Emptied even when the append failed, so those bytes are not sent again.
    held_ = 0;
    return ok;
}

bool WavWriter::Finish() {
    if (held_ > 0 && !Flush()) return false;
    const auto header = WavHeader16Stereo(static_cast<uint32_t>(dataBytes_), rate_);
    return out_.OverwriteStart(std::string_view(header.data(), header.size()));
}

}  // namespace quillmark::render
