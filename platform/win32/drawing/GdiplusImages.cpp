// Images on GDI+: pixels this side owns with a GDI+ bitmap over them, PNG decoding from
// memory through a stream (after the Linux reader's refusals), PNG encoding through GDI+'s
// encoder, and the copy of a picture onto a device context.

#include <cstring>
#include <new>

#include "platform/Drawing.h"
#include "platform/common/PngChunks.h"
#include "platform/common/PremultipliedPixels.h"
#include "platform/win32/drawing/GdiplusCanvas.h"

namespace quillmark::platform {

namespace gdip = Gdiplus::DllExports;

namespace {

// The largest side a picture may have: the same as on Linux, whose drawing library stops there.
constexpr int kMaxImageSide = 32767;

// GDI+'s PNG encoder; the class identifier is fixed by the system.
constexpr CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Guards the accessors, the encoder and the copy onto a device context, so a null image and one
// without a bitmap get the same empty answer.
bool IsImage(const Image* image) { return image != nullptr && image->bitmap != nullptr; }

// A stream over a copy of the bytes that frees its memory when it is released.
IStream* StreamOverCopy(const unsigned char* bytes, std::size_t size) {
    // CreateStreamOnHGlobal wants a movable block, whose address exists while it is locked. Size
    // must be above zero; DecodePng turns empty input away before coming here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return nullptr;
    void* target = GlobalLock(block);
    if (target == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release. When the call fails
    // the block still belongs here, hence the GlobalFree.
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

// The bytes written into a memory stream so far.
std::vector<uint8_t> StreamBytes(IStream* stream) {
    std::vector<uint8_t> out;
    ULARGE_INTEGER end{};
    // The end position gives the length, since the block itself may be larger than what was
    // written.
    if (stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end) != S_OK) return out;
    HGLOBAL block = nullptr;
    // The handle stays the stream's, so it is locked and unlocked here but not freed. Each failure
    // returns an empty vector, which EncodePng passes on as its own failure.
    if (GetHGlobalFromStream(stream, &block) != S_OK) return out;
    const void* data = GlobalLock(block);
    if (data == nullptr) return out;
    const auto* first = static_cast<const uint8_t*>(data);
    out.assign(first, first + end.QuadPart);
    GlobalUnlock(block);
    return out;
}

// Straight ARGB from a decoded picture into premultiplied pixels, rounded as on Linux.
bool CopyPremultiplied(Gdiplus::GpBitmap* decoded, Image& image) {
    // The image must already have the decoded picture's size: it sets both the locked area and the
    // loop bounds.
    Gdiplus::Rect all(0, 0, image.width, image.height);
    Gdiplus::BitmapData locked{};
    // Asking for 32-bit ARGB has GDI+ convert from whatever format the PNG was decoded to.
    if (gdip::GdipBitmapLockBits(decoded, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) !=
        Gdiplus::Ok) {
        return false;
    }
    for (int y = 0; y < image.height; ++y) {
        // Stride is signed and may differ from 4 * width, so the row offset is computed as a
        // signed value.
        const auto* row = static_cast<const unsigned char*>(locked.Scan0) + static_cast<std::ptrdiff_t>(y) * locked.Stride;
        uint32_t* target = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            uint32_t straight;
            std::memcpy(&straight, row + 4 * static_cast<std::size_t>(x), sizeof straight);
            // For example, half-transparent red 0x80FF0000 is stored as 0x80800000.
            target[x] = Premultiply(straight);
        }
    }
    gdip::GdipBitmapUnlockBits(decoded, &locked);
    return true;
}

}  // namespace

ImagePtr CreateBlankImage(int width, int height) {
    // The lower bound also catches sizes from DecodePng: an unread size stays 0, and an unsigned
    // one too big for int turns negative.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide || !StartGdiplus()) {
        return nullptr;
    }
    ImagePtr image(new (std::nothrow) Image);
    if (image == nullptr) return nullptr;
    try {
        image->pixels.assign(static_cast<std::size_t>(width) * height, 0u);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    image->width = width;
    image->height = height;
    // The bitmap draws straight into the vector's memory, so pixels gets its full size first and
    // must not be resized or reassigned afterwards. Rows are 4 * width bytes apart: 12 for a width
    // of 3.
    if (gdip::GdipCreateBitmapFromScan0(width, height, 4 * width, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(image->pixels.data()), &image->bitmap) != Gdiplus::Ok) {
        image->bitmap = nullptr;
        return nullptr;
    }
    return image;
}

void DestroyImage(Image* image) {
    if (image == nullptr) return;
    // The bitmap goes first, as it still points into the pixels that delete frees.
    if (image->bitmap != nullptr) gdip::GdipDisposeImage(image->bitmap);
    delete image;
}

ImagePtr DecodePng(const void* bytes, std::size_t size) {
    const std::vector<unsigned char> checked = CheckedPngBytes(static_cast<const unsigned char*>(bytes), size);
    if (checked.empty() || !StartGdiplus()) return nullptr;
    IStream* stream = StreamOverCopy(checked.data(), checked.size());
    if (stream == nullptr) return nullptr;
    Gdiplus::GpBitmap* decoded = nullptr;
    const Gdiplus::GpStatus status = gdip::GdipCreateBitmapFromStream(stream, &decoded);
    stream->Release();  // the bitmap keeps its own reference while it lives
    if (status != Gdiplus::Ok || decoded == nullptr) return nullptr;

    UINT width = 0, height = 0;
    gdip::GdipGetImageWidth(decoded, &width);
    gdip::GdipGetImageHeight(decoded, &height);
    ImagePtr image = CreateBlankImage(static_cast<int>(width), static_cast<int>(height));
    // Dropping the half-filled image here, rather than returning, lets the decoded bitmap be
    // disposed below.
    if (image != nullptr && !CopyPremultiplied(decoded, *image)) image = nullptr;
    gdip::GdipDisposeImage(decoded);
    return image;
}

// GDI+ offers no way to skip a check; the embedded files decode like any other.
ImagePtr DecodeEmbeddedPng(const void* bytes, std::size_t size) { return DecodePng(bytes, size); }

int ImageWidth(const Image* image) { return IsImage(image) ? image->width : 0; }

int ImageHeight(const Image* image) { return IsImage(image) ? image->height : 0; }

uint32_t ReadPixel(const Image* image, int x, int y) {
    // A null image reports a size of 0 × 0, so every position is outside it and the line below is
    // not reached.
    if (x < 0 || y < 0 || x >= ImageWidth(image) || y >= ImageHeight(image)) return 0;
    // With a width of 10, the pixel at (3, 2) is element 2 * 10 + 3 = 23.
    return image->pixels[static_cast<std::size_t>(y) * image->width + x];
}

std::vector<uint32_t> ReadPixels(const Image* image) {
    if (!IsImage(image)) return {};
    return image->pixels;
}

std::vector<uint8_t> EncodePng(const Image* image) {
    std::vector<uint8_t> out;
    if (!IsImage(image)) return out;
    // PNG stores straight alpha, so the encoder gets an unpremultiplied copy. It must outlive the
    // bitmap laid over it.
    std::vector<uint32_t> straight(image->pixels.size());
    for (std::size_t i = 0; i < straight.size(); ++i) straight[i] = Unpremultiply(image->pixels[i]);
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gdip::GdipCreateBitmapFromScan0(image->width, image->height, 4 * image->width, PixelFormat32bppARGB,
                                        reinterpret_cast<BYTE*>(straight.data()), &bitmap) != Gdiplus::Ok) {
        return out;
    }
    IStream* stream = nullptr;
    // With no block given, the stream allocates one that grows as it is written and frees it on
    // release, so the bytes are copied out before that.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK) {
        if (gdip::GdipSaveImageToStream(bitmap, stream, &kPngEncoder, nullptr) == Gdiplus::Ok) {
            out = StreamBytes(stream);
        }
        stream->Release();
    }
    gdip::GdipDisposeImage(bitmap);
    return out;
}

bool CopyImageToDeviceContext(HDC dc, const Image* image, int x, int y) {
    if (dc == nullptr || !IsImage(image)) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image->width;
    info.bmiHeader.biHeight = -image->height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // GDI reads the pixels directly from memory, so GDI+ drawing into them must be flushed first,
    // as CanvasImage does.
    const int rows = SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(image->width), static_cast<DWORD>(image->height),
                                       0, 0, 0, static_cast<UINT>(image->height), image->pixels.data(), &info,
                                       DIB_RGB_COLORS);
    return rows > 0;
}

}  // namespace quillmark::platform
