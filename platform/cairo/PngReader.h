#pragma once
// PNG decoding straight through libpng, so the decoder's limits are ours to set.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace quillmark::platform {

// What a PNG may ask of the decoder. Every embedded picture is far inside these; they stop a
// small file from making the library allocate gigabytes before it finds out the file is short.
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

// A premultiplied ARGB32 surface of the picture (pixels as cairo's own PNG reader gives
// them), or null for anything that is not a complete, valid PNG within the limits.
cairo_surface_t* ReadPngSurface(const unsigned char* bytes, std::size_t size);

}  // namespace quillmark::platform
