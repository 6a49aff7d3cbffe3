#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "audio/AudioEngine.h"

namespace quillmark {

// Decodes a RIFF/WAVE block (integer PCM or 32-bit float, mono or stereo) into a sample at
// the file's own rate. Never reads outside [bytes, bytes + size); nullopt for any bad block.
std::optional<SampleData> DecodeWav(const uint8_t* bytes, std::size_t size);

// The two steps of DecodeWav, for callers that keep frames in their own arrays.
struct WavStream {
    const uint8_t* data = nullptr;  // first frame
    std::size_t frames = 0;         // at least 1
    uint32_t sampleRate = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
};

// Checks the block and finds its frames; nullopt when DecodeWav would refuse it.
std::optional<WavStream> OpenWavStream(const uint8_t* bytes, std::size_t size);

// Where the frames of one channel go: frame k lands in part[k & partMask][k >> partShift].
// {p, p}, 0, 0 is a plain array; {even, odd}, 1, 1 splits even and odd frames.
struct ChannelTarget {
    float* part[2];
    uint32_t partMask;
    uint32_t partShift;
};

// The frames up to the last one with a byte that is not 0: what follows decodes as +0.0 in
// every encoding. 0 for a stream that is silent throughout. `passed`, when given, is called
// with each stretch of that silence as the search leaves it behind, from the end on: a caller
// reading a file's pages can let them go before the next stretch is read.
using SilencePassed = void (*)(const uint8_t* bytes, std::size_t size);
std::size_t FramesBeforeSilence(const WavStream& stream, SilencePassed passed = nullptr);

// Writes every frame of both targets (a mono stream fills both channels alike); widths
// without a conversion write 0.0.
void DecodeWavFrames(const WavStream& stream, const ChannelTarget& left, const ChannelTarget& right);

}  // namespace quillmark
