#include "platform/cairo/PngReader.h"

#include <png.h>
#include <sys/mman.h>

#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/common/PremultipliedPixels.h"

namespace quillmark::platform {

namespace {

// Borrows the caller's bytes. position never passes size, so the subtraction in ReadBytes cannot
// wrap.
struct Source {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t position;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could overflow. At position 90 of 100, a
    // request for 12 bytes fails before anything is copied.
    if (length > source->size - source->position) png_error(png, "truncated");
    std::memcpy(out, source->bytes + source->position, length);
    source->position += length;
}

// Every buffer libpng itself asks for; this build's library sizes text chunks by their
// declared length whatever the chunk limit says, so the cap is enforced here.
png_voidp CappedAllocate(png_structp, png_alloc_size_t size) {
    // libpng takes null as being out of memory.
    return size <= PngLimits::kMaxChunkBytes ? std::malloc(size) : nullptr;
}

void Release(png_structp, png_voidp p) { std::free(p); }

// libpng requires that its error handler does not return. The 1 makes setjmp in Decode return a
// second time, now into its cleanup branch.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void PremultiplyPixel(uint8_t* p) {
    const uint32_t straight = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    const uint32_t pixel = Premultiply(straight);
    std::memcpy(p, &pixel, sizeof pixel);
}

// RGBA bytes to cairo's premultiplied native-endian ARGB words, in place. Opaque pixels,
// most of every picture, only swap red and blue: where eight in a row are opaque they are
// swapped together, in a loop the compiler turns into vector code (a tenth of the decode of
// the big plates otherwise).
void PremultiplyRow(png_structp, png_row_infop row, png_bytep data) {
    constexpr std::size_t kRun = 8;
    const std::size_t pixels = row->rowbytes / 4;
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + kRun <= pixels; i += kRun) {
            uint32_t words[kRun];  // R | G << 8 | B << 16 | A << 24
            std::memcpy(words, data + 4 * i, sizeof words);
            uint32_t all = ~uint32_t{0};
            for (const uint32_t w : words) all &= w;
            if ((all >> 24) != 0xFF) {
                for (std::size_t k = 0; k < kRun; ++k) PremultiplyPixel(data + 4 * (i + k));
                continue;
            }
            for (uint32_t& w : words) w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
            std::memcpy(data + 4 * i, words, sizeof words);
        }
    }
    for (; i < pixels; ++i) PremultiplyPixel(data + 4 * i);
}

// Pictures this large get pages of their own (the cabinet's pixels are 158 MiB).
constexpr std::size_t kOwnMappingBytes = std::size_t{16} << 20;

struct Mapping {
    void* start;
    std::size_t bytes;
};
const cairo_user_data_key_t kMappingKey{};

#ifdef MAP_POPULATE
constexpr int kPopulated = MAP_POPULATE;
#else
constexpr int kPopulated = 0;
#endif

// A big picture's pixels in a mapping of their own, its pages made in one go when the system
// can (faulting 158 MiB in one page at a time was a third of the cabinet's decode; asking for
// huge pages instead was faster on average but stalled some starts by a tenth of a second).
// The pages go back to the system as soon as the picture goes, not to the heap.
cairo_surface_t* CreatePictureSurface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const std::size_t bytes = stride > 0 ? static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) : 0;
    if (bytes < kOwnMappingBytes) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | kPopulated, -1, 0);
    if (start == MAP_FAILED) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(start), CAIRO_FORMAT_ARGB32, width, height, stride);
    auto* mapping = new (std::nothrow) Mapping{start, bytes};
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || mapping == nullptr ||
        cairo_surface_set_user_data(surface, &kMappingKey, mapping, [](void* m) {
            const auto* own = static_cast<Mapping*>(m);
            munmap(own->start, own->bytes);
            delete own;
        }) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        munmap(start, bytes);
        delete mapping;
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

void SetLimits(png_structp png) {
    png_set_user_limits(png, PngLimits::kMaxSide, PngLimits::kMaxSide);
    png_set_chunk_malloc_max(png, PngLimits::kMaxChunkBytes);
    png_set_chunk_cache_max(png, PngLimits::kMaxCachedChunks);
}

// Every colour type and depth to 8-bit RGBA, as cairo's reader converts them.
void ExpandToRgba(png_structp png, png_infop info) {
    const int colour = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    // Gives an opaque alpha byte to pixels that have none, so every row comes to four bytes a
    // pixel.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // libpng runs the user transform after its own conversions, so PremultiplyRow sees finished
    // RGBA.
    png_set_read_user_transform_fn(png, PremultiplyRow);
}

// libpng reports errors by longjmp back here, so this frame holds only plain values, and
// those changed after setjmp are volatile.
cairo_surface_t* Decode(png_structp png, png_infop info, Source& source, bool checkStream) {
    cairo_surface_t* volatile surface = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        if (surface != nullptr) cairo_surface_destroy(surface);
        return nullptr;
    }
    png_set_read_fn(png, &source, ReadBytes);
    if (!checkStream) png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    SetLimits(png);
    png_read_info(png, info);

    const uint32_t width = png_get_image_width(png, info);
    const uint32_t height = png_get_image_height(png, info);
    const uint64_t filteredBytes = uint64_t{height} * (1 + uint64_t{png_get_rowbytes(png, info)});
    if (filteredBytes > PngLimits::kMaxInflation * source.size) png_error(png, "more pixels than the file holds");

    ExpandToRgba(png, info);
    png_read_update_info(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_rowbytes(png, info) != 4 * std::size_t{width}) {
        png_error(png, "unexpected layout");
    }

    surface = CreatePictureSurface(static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) png_error(png, "no memory");
    unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (rows == nullptr) png_error(png, "no memory");
    for (uint32_t y = 0; y < height; ++y) rows[y] = data + y * stride;
    png_read_image(png, rows);
    png_read_end(png, info);

    std::free(rows);
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

cairo_surface_t* ReadPngSurface(const unsigned char* bytes, std::size_t size, bool checkStream) {
    if (bytes == nullptr || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return nullptr;
    if (!PngChunksFit(bytes, size)) return nullptr;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning, nullptr,
                                               CappedAllocate, Release);
    if (png == nullptr) return nullptr;
    png_infop info = png_create_info_struct(png);
    cairo_surface_t* surface = nullptr;
    if (info != nullptr) {
        Source source{bytes, size, 0};
        surface = Decode(png, info, source, checkStream);
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return surface;
}

}  // namespace quillmark::platform
