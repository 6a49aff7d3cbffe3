#include "platform/common/PngChunks.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace quillmark::platform {

uint32_t ReadBigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool PngChunksFit(const unsigned char* bytes, std::size_t size) {
    if (bytes == nullptr || size < 8) return false;
    std::size_t offset = 8;
    while (size - offset >= 12) {
        const uint32_t length = ReadBigEndian32(bytes + offset);
        const unsigned char* type = bytes + offset + 4;
        if (length > size - offset - 12) return false;
        // Text chunks are buffered with one byte more than their payload.
        if (std::memcmp(type, "IDAT", 4) != 0 && length >= PngLimits::kMaxChunkBytes) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        offset += 12 + std::size_t{length};
    }
    return false;
}

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t Crc32(const unsigned char* data, std::size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Samples per pixel for a colour type with a depth it allows; 0 for any other pair.
int Channels(int colourType, int depth) {
    const auto oneOf = [depth](std::initializer_list<int> depths) {
        for (int d : depths) {
            if (d == depth) return true;
        }
        return false;
    };
    switch (colourType) {
        case 0: return oneOf({1, 2, 4, 8, 16}) ? 1 : 0;
        case 2: return oneOf({8, 16}) ? 3 : 0;
        case 3: return oneOf({1, 2, 4, 8}) ? 1 : 0;
        case 4: return oneOf({8, 16}) ? 2 : 0;
        case 6: return oneOf({8, 16}) ? 4 : 0;
        default: return 0;
    }
}

bool HeaderFits(const unsigned char* bytes, std::size_t size) {
    // The header is the first chunk, 13 bytes long.
    if (size < 8 + 12 + 13 || ReadBigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return false;
    }
    const unsigned char* header = bytes + 16;
    const uint32_t width = ReadBigEndian32(header);
    const uint32_t height = ReadBigEndian32(header + 4);
    const int depth = header[8];
    const int channels = Channels(header[9], depth);
    if (width == 0 || height == 0 || width > PngLimits::kMaxSide || height > PngLimits::kMaxSide) return false;
    if (channels == 0 || header[10] != 0 || header[11] != 0 || header[12] > 1) return false;
    const uint64_t rowBytes = (uint64_t{width} * channels * depth + 7) / 8;
    return uint64_t{height} * (1 + rowBytes) <= PngLimits::kMaxInflation * size;
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// As libpng: a chunk type that is not four letters, or a bad checksum on a critical chunk,
// refuses the file; a bad checksum on an ancillary chunk (lower-case first letter) only
// drops that chunk. Ancillary chunks before the header are dropped too: libpng reads past
// them, a stricter decoder wants the header first. Empty when refused.
std::vector<unsigned char> KeptChunks(const unsigned char* bytes, std::size_t size) {
    std::vector<unsigned char> kept(bytes, bytes + 8);
    std::size_t offset = 8;
    bool headerSeen = false;
    while (size - offset >= 12) {
        const uint32_t length = ReadBigEndian32(bytes + offset);
        const unsigned char* type = bytes + offset + 4;
        const std::size_t chunkSize = 12 + std::size_t{length};
        if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3])) return {};
        const bool critical = (type[0] & 0x20) == 0;
        const bool intact = Crc32(type, 4 + std::size_t{length}) == ReadBigEndian32(type + 4 + length);
        if (critical && !intact) return {};
        headerSeen = headerSeen || std::memcmp(type, "IHDR", 4) == 0;
        if (intact && (critical || headerSeen)) kept.insert(kept.end(), bytes + offset, bytes + offset + chunkSize);
        if (std::memcmp(type, "IEND", 4) == 0) return kept;
        offset += chunkSize;
    }
    return {};
}

}  // namespace

std::vector<unsigned char> CheckedPngBytes(const unsigned char* bytes, std::size_t size) {
    if (bytes == nullptr || size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
        return {};
    }
    // The chunk walk first: the other checks read chunks where it found them. The header is
    // judged in what is kept, where it must come first.
    if (!PngChunksFit(bytes, size)) return {};
    std::vector<unsigned char> kept = KeptChunks(bytes, size);
    if (kept.empty() || !HeaderFits(kept.data(), kept.size())) return {};
    return kept;
}

}  // namespace quillmark::platform
