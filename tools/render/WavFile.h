#pragma once
// Plain PCM WAV files (RIFF header, 16-byte fmt chunk, data chunk) of interleaved 16-bit
// stereo, little-endian on every host, written as the frames come.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "OfflineRender.h"

namespace quillmark::render {

inline constexpr std::size_t kWavHeaderBytes = 44;
// The RIFF size field counts 36 header bytes beside the data in 32 bits.
inline constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

// The header of a file whose data chunk holds dataBytes.
std::array<char, kWavHeaderBytes> WavHeader16Stereo(uint32_t dataBytes, uint32_t rate);

// Where the file's bytes go: appended in order, and the header put back at the start.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool Append(std::string_view bytes) = 0;
    virtual bool OverwriteStart(std::string_view bytes) = 0;
};

// Writes a placeholder header, then the samples through a buffer of a fixed size, and at
// Finish the header with the sizes of what was written. Its memory does not grow with the
// length of the file.
class WavWriter : public SampleSink {
public:
    static constexpr std::size_t kBufferBytes = 1u << 16;

    WavWriter(ByteSink& out, uint32_t rate) : out_(out), rate_(rate) {}
    // False when the sink failed, or the data would outgrow what the header can count.
    bool Start();
    bool Take(std::span<const int16_t> interleaved) override;
    bool Finish();

private:
    bool Flush();

    ByteSink& out_;
    uint32_t rate_;
    uint64_t dataBytes_ = 0;
    std::size_t held_ = 0;
    std::array<char, kBufferBytes> buffer_;
};

}  // namespace quillmark::render
