#pragma once
// The refusals the Linux reader makes, checked before GDI+ sees the bytes: GDI+ itself
// accepts truncated files, bad checksums and sizes the program never asks for.

#include <cstddef>

namespace quillmark::platform {

// True when the bytes are a PNG whose chunks all lie inside them up to IEND, whose header
// is valid and within PngLimits, whose declared pixels the file can hold, and whose
// critical chunks carry correct checksums.
bool PngPassesPrecheck(const unsigned char* bytes, std::size_t size);

}  // namespace quillmark::platform
