#include "platform/common/PngChunks.h"

#include <cstring>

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

}  // namespace quillmark::platform
