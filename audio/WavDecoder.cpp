/*
 * Turns a WAV block in memory into left and right float frames. OpenWavStream validates the block
 * and walks its chunks, giving a WavStream that points into the caller's bytes; DecodeWavFrames
 * then picks one sample decoder for the whole stream and fills both targets. DecodeWav runs the
 * two in that order into plain arrays. FramesBeforeSilence searches the raw bytes of an opened
 * stream from the end. The later steps repeat none of the checks, so they need a stream
 * OpenWavStream accepted and a block that is still alive.
 */
#include "audio/WavDecoder.h"

#include <algorithm>
#include <cstring>

namespace quillmark {

namespace {

// 12 bytes of RIFF/WAVE header, 8 + 16 for the smallest "fmt " chunk and 8 for the header of
// "data". The same check covers the id reads at the block's start.
constexpr std::size_t kMinimumWavSize = 44;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IdIs(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

// The zero defaults matter: a block without a usable "fmt " chunk keeps sampleRate and channels at
// 0, which OpenWavStream refuses.
struct WavLayout {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    bool hasData = false;
    std::size_t dataOffset = 0;
    std::size_t dataLength = 0;
};

// Walks the chunks after "WAVE"; false when a chunk runs past the block.
bool ReadLayout(const uint8_t* bytes, std::size_t size, WavLayout& layout) {
    // 64 bits wide, so that adding a chunk length near 4 GiB cannot wrap and slip past the bounds
    // check.
    uint64_t offset = 12;
    while (offset + 8 <= size) {
        const uint8_t* chunk = bytes + offset;
        const uint64_t length = ReadU32(chunk + 4);
        if (offset + 8 + length > size) return false;
        // With the bounds check above, 16 bytes of body cover the furthest read here, bytes 22 and
        // 23 of the chunk. Extra bytes of a longer chunk are skipped.
        if (IdIs(chunk, "fmt ") && length >= 16) {
            layout.formatTag = ReadU16(chunk + 8);
            layout.channels = ReadU16(chunk + 10);
            layout.sampleRate = ReadU32(chunk + 12);
            layout.bitsPerSample = ReadU16(chunk + 22);
        } else if (IdIs(chunk, "data")) {
            layout.hasData = true;
            layout.dataOffset = static_cast<std::size_t>(offset + 8);
            layout.dataLength = static_cast<std::size_t>(length);
        }
        // Chunks start on even offsets, so an odd length has a pad byte: length 5 advances by 14.
        // If the last pad byte is absent, the offset lands past the end and the loop just stops.
        offset += 8 + length + (length & 1);
    }
    return true;
}

float DecodeFloat32(const uint8_t* p) {
    const uint32_t bits = ReadU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (v != v) return 0.0f;  // a NaN would poison the mix and the reverb tail for good
    // Infinities end up at 1 or -1 here too.
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

// Full scale is 32768, so 0x8000 gives exactly -1.0 and 0x7FFF stays just below 1.0.
float DecodePcm16(const uint8_t* p) {
    return static_cast<float>(static_cast<int16_t>(ReadU16(p))) / 32768.0f;
}

float DecodePcm24(const uint8_t* p) {
    // Sign-extended by shifting, not by a branch: signs of audio are a coin toss.
    const uint32_t bits = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) << 8;
    // The sample sits in the top 24 bits, so the arithmetic shift back copies its sign down: bytes
    // 00 00 80 become 0x80000000, then -8388608, then -1.0.
    return static_cast<float>(static_cast<int32_t>(bits) >> 8) / 8388608.0f;
}

// A double holds every 32-bit integer exactly, so rounding happens once, in the final cast; the
// largest input, 2147483647, rounds up to 1.0.
float DecodePcm32(const uint8_t* p) {
    return static_cast<float>(static_cast<double>(static_cast<int32_t>(ReadU32(p))) / 2147483648.0);
}

// Widths without a conversion still write every frame: callers may hand in memory that
// was never cleared.
float DecodeUnconverted(const uint8_t*) { return 0.0f; }

enum class Encoding { Float32, Pcm16, Pcm24, Pcm32, Unconverted };

Encoding EncodingFor(uint16_t formatTag, uint16_t bits) {
    // Tested before the plain 32-bit case, which would otherwise read float bits as integers.
    if (formatTag == kFormatFloat && bits == 32) return Encoding::Float32;
    if (bits == 16) return Encoding::Pcm16;
    if (bits == 24) return Encoding::Pcm24;
    if (bits == 32) return Encoding::Pcm32;
    return Encoding::Unconverted;
}

// One loop per width keeps the per-frame call inlined for the common formats; the plain
// and the even/odd layouts get loops of their own, since the general index costs as much as
// the decoding.
template <float (*Decode)(const uint8_t*)>
void DecodeFrames(const WavStream& stream, const ChannelTarget& left, const ChannelTarget& right) {
    const std::size_t sampleBytes = stream.bitsPerSample / 8;
    const std::size_t frameBytes = stream.channels * sampleBytes;
    // For mono the offset is 0, so the right channel decodes the same bytes as the left.
    const std::size_t second = stream.channels == 2 ? sampleBytes : 0;
    const uint8_t* data = stream.data;
    const std::size_t frames = stream.frames;
    const bool plain = left.partMask == 0 && left.partShift == 0 && right.partMask == 0 &&
                       right.partShift == 0 && left.part[0] == left.part[1] &&
                       right.part[0] == right.part[1];
    const bool halves = left.partMask == 1 && left.partShift == 1 && right.partMask == 1 &&
                        right.partShift == 1;
    if (plain) {
        // __restrict promises the compiler that the two arrays do not overlap, so a caller must
        // not pass one array for both channels.
        float* __restrict l = left.part[0];
        float* __restrict r = right.part[0];
        for (std::size_t k = 0; k < frames; ++k) {
            l[k] = Decode(data + k * frameBytes);
            r[k] = Decode(data + k * frameBytes + second);
        }
    } else if (halves) {
        float* __restrict evenL = left.part[0];
        float* __restrict oddL = left.part[1];
        float* __restrict evenR = right.part[0];
        float* __restrict oddR = right.part[1];
        for (std::size_t m = 0; m < frames / 2; ++m) {
            const uint8_t* pair = data + 2 * m * frameBytes;
            evenL[m] = Decode(pair);
            evenR[m] = Decode(pair + second);
            oddL[m] = Decode(pair + frameBytes);
            oddR[m] = Decode(pair + frameBytes + second);
        }
        // An odd count leaves one frame, which has an even index: with 5 frames the pairs cover 0
        // to 3 and frame 4 goes to slot 2 of the even parts.
        if (frames & 1) {
            const uint8_t* last = data + (frames - 1) * frameBytes;
            evenL[frames / 2] = Decode(last);
            evenR[frames / 2] = Decode(last + second);
        }
    } else {
        for (std::size_t k = 0; k < frames; ++k) {
            const uint8_t* frame = data + k * frameBytes;
            left.part[k & left.partMask][k >> left.partShift] = Decode(frame);
            right.part[k & right.partMask][k >> right.partShift] = Decode(frame + second);
        }
    }
}

}  // namespace

std::optional<WavStream> OpenWavStream(const uint8_t* bytes, std::size_t size) {
    if (bytes == nullptr || size < kMinimumWavSize) return std::nullopt;
    if (!IdIs(bytes, "RIFF") || !IdIs(bytes + 8, "WAVE")) return std::nullopt;

    WavLayout layout;
    if (!ReadLayout(bytes, size, layout)) return std::nullopt;
    if (!layout.hasData || layout.sampleRate == 0) return std::nullopt;
    if (layout.channels != 1 && layout.channels != 2) return std::nullopt;
    if (layout.formatTag != kFormatPcm && layout.formatTag != kFormatFloat) return std::nullopt;
    // At least one whole byte per sample keeps frameBytes above 0 for the division below.
    if (layout.bitsPerSample < 8) return std::nullopt;

    const std::size_t frameBytes = layout.channels * (layout.bitsPerSample / 8u);
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
    const std::size_t frames = layout.dataLength / frameBytes;
    if (frames == 0) return std::nullopt;
    return WavStream{bytes + layout.dataOffset, frames, layout.sampleRate, layout.formatTag,
                     layout.channels, layout.bitsPerSample};
}

std::size_t FramesBeforeSilence(const WavStream& stream, SilencePassed passed) {
    // Stretches of 1 MiB: a long recording's silence is a few of them.
    constexpr std::ptrdiff_t kStretch = std::ptrdiff_t{1} << 20;
    const std::size_t frameBytes = stream.channels * static_cast<std::size_t>(stream.bitsPerSample / 8);
    const uint8_t* begin = stream.data;
    const uint8_t* end = begin + stream.frames * frameBytes;
    // Eight bytes at a time over the silence, which is most of a long recording.
    for (bool sounding = false; !sounding && end - begin >= 8;) {
        const uint8_t* const stretchEnd = end;
        // A full stretch is a multiple of 8 bytes, so only the last one, cut short at begin, can
        // leave up to 7 bytes for the bytewise loop below.
        const uint8_t* const stop = end - std::min(end - begin, kStretch);
        while (end - stop >= 8) {
            uint64_t word;
            // Copied rather than read through a pointer, since end - 8 need not be aligned.
            std::memcpy(&word, end - 8, sizeof word);
            if (word != 0) {
                sounding = true;
                break;
            }
            end -= 8;
        }
        // Also reports the silent part of a stretch in which sound was found; a stretch that ends
        // in sound reports nothing.
        if (passed != nullptr && end != stretchEnd) passed(end, static_cast<std::size_t>(stretchEnd - end));
    }
    while (end > begin && end[-1] == 0) --end;
    // Rounds up, so a frame with any byte that is not 0 is kept whole: 6 bytes left at 4 per frame
    // give 2 frames, and 0 bytes give 0.
    return (static_cast<std::size_t>(end - begin) + frameBytes - 1) / frameBytes;
}

void DecodeWavFrames(const WavStream& stream, const ChannelTarget& left, const ChannelTarget& right) {
    switch (EncodingFor(stream.formatTag, stream.bitsPerSample)) {
        case Encoding::Float32: DecodeFrames<DecodeFloat32>(stream, left, right); break;
        case Encoding::Pcm16: DecodeFrames<DecodePcm16>(stream, left, right); break;
        case Encoding::Pcm24: DecodeFrames<DecodePcm24>(stream, left, right); break;
        case Encoding::Pcm32: DecodeFrames<DecodePcm32>(stream, left, right); break;
        case Encoding::Unconverted: DecodeFrames<DecodeUnconverted>(stream, left, right); break;
    }
}

std::optional<SampleData> DecodeWav(const uint8_t* bytes, std::size_t size) {
    const auto stream = OpenWavStream(bytes, size);
    if (!stream) return std::nullopt;
    SampleData sample;
    sample.sampleRate = stream->sampleRate;
    sample.left.resize(stream->frames);
    sample.right.resize(stream->frames);
    // Taken after the resizes, which may move the storage.
    float* left = sample.left.data();
    float* right = sample.right.data();
    DecodeWavFrames(*stream, {{left, left}, 0, 0}, {{right, right}, 0, 0});
    return sample;
}

}  // namespace quillmark
