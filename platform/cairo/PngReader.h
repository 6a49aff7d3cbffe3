#pragma once
// PNG decoding straight through libpng, so the decoder's limits are ours to set.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "platform/common/PngChunks.h"

namespace quillmark::platform {

// A premultiplied ARGB32 surface of the picture (pixels as cairo's own PNG reader gives
// them), or null for anything that is not a complete, valid PNG within the limits.
// checkStream false skips zlib's checksum of the pixel data (for the embedded files only).
cairo_surface_t* ReadPngSurface(const unsigned char* bytes, std::size_t size, bool checkStream = true);

}  // namespace quillmark::platform
