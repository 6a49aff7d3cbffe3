#pragma once
// The refusals the Linux reader makes, checked before GDI+ sees the bytes: GDI+ itself
// accepts truncated files, bad checksums and sizes the program never asks for.

#include <cstddef>
#include <vector>

namespace quillmark::platform {

// The bytes to hand to GDI+ when they are a PNG whose chunks all lie inside them up to IEND,
// whose header is valid and within PngLimits, whose declared pixels the file can hold, and
// whose critical chunks carry correct checksums; empty otherwise. An ancillary chunk with a
// wrong checksum is left out, as libpng drops it, and nothing after IEND is kept.
std::vector<unsigned char> CheckedPngBytes(const unsigned char* bytes, std::size_t size);

}  // namespace quillmark::platform
