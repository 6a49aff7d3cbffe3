#pragma once
// What a PNG may ask of a decoder, and the walks over its chunks done before handing the
// bytes to one. Only platform code includes this header.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmark::platform {

// Every embedded picture is far inside these; they stop a small file from making a decoder
// allocate gigabytes before it finds out the file is short.
struct PngLimits {
    // Twice the longest side of the largest embedded picture (the 7995-pixel cabinet).
    static constexpr uint32_t kMaxSide = 2 * 7995;
    // Any chunk but the pixel data, and any buffer the library asks for (text, colour
    // profiles, unknown chunks, what compressed text inflates to).
    static constexpr std::size_t kMaxChunkBytes = 4u << 20;
    static constexpr uint32_t kMaxCachedChunks = 128;
    // Deflate expands at most about 1032-fold, so a file this many times smaller than its
    // declared pixels cannot hold them.
    static constexpr uint64_t kMaxInflation = 1032;
};

uint32_t ReadBigEndian32(const unsigned char* p);

// Every chunk after the signature up to IEND lies inside the file, and none but the pixel
// data is as large as kMaxChunkBytes. Decoders find a short file only by reading past its
// end, and libpng skips a chunk it cannot buffer by reading that chunk's payload as more
// chunks. The signature itself is not checked.
bool PngChunksFit(const unsigned char* bytes, std::size_t size);

// For a decoder that is more lenient than libpng (GDI+ accepts truncated files, bad
// checksums and sizes the program never asks for): the bytes to hand it when they are a PNG
// whose chunks all lie inside them up to IEND, whose header is valid and within PngLimits,
// whose declared pixels the file can hold, whose chunk types are four letters and whose
// critical chunks carry correct checksums; empty otherwise. An ancillary chunk with a wrong
// checksum is left out, as libpng drops it, and nothing after IEND is kept.
std::vector<unsigned char> CheckedPngBytes(const unsigned char* bytes, std::size_t size);

}  // namespace quillmark::platform
