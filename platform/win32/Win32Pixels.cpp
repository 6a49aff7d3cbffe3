/*
 * Draws images of the drawing layer with plain GDI and turns them into icons. Both public
 * functions read the whole image with ReadPixels, stop if the pixel count does not match the width
 * and height, and describe the memory to GDI through TopDownInfo. The copy then sends rows to the
 * device context, while the icon path converts each pixel with Unpremultiplied into a bitmap that
 * CreateIconIndirect takes.
 */
#include "platform/win32/Win32Pixels.h"

#include <algorithm>
#include <vector>

namespace quillmark::platform::win32windows {

namespace {

// A top-down 32-bit DIB: the same byte order as 0xAARRGGBB words in memory.
BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height tells GDI that the first row in memory is the top one.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Divides each colour by alpha, rounding to nearest: with alpha 128, a stored 64 gives (64 * 255 +
// 64) / 128 = 128. The cap at 255 holds a colour that is larger than its alpha, which would
// otherwise spill into the next channel.
uint32_t Unpremultiplied(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    if (a == 0) return 0;
    if (a == 255) return pixel;
    const auto channel = [a](uint32_t c) { return std::min<uint32_t>(255u, (c * 255u + a / 2) / a); };
    return (a << 24) | (channel((pixel >> 16) & 0xFFu) << 16) | (channel((pixel >> 8) & 0xFFu) << 8) |
           channel(pixel & 0xFFu);
}

}  // namespace

void CopyImageToDc(const Image* image, const PixelRect& source, HDC dc, int destX, int destY) {
    const int width = ImageWidth(image);
    const int height = ImageHeight(image);
    const PixelRect r{std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, width),
                      std::min(source.bottom, height)};
    if (dc == nullptr || r.right <= r.left || r.bottom <= r.top) return;
    // What was clipped off the left or top moves the target by as much: a source.left of -5
    // becomes 0 and destX grows by 5.
    destX += r.left - source.left;
    destY += r.top - source.top;
    const std::vector<uint32_t> pixels = ReadPixels(image);
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const BITMAPINFO info = TopDownInfo(width, height);
    if (w == width && h == height) {
        SetDIBitsToDevice(dc, destX, destY, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                          static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
        return;
    }
    // A part: its rows gathered into a block of its own (the source-origin rules of
    // top-down DIBs differ between systems; a whole block has none to get wrong).
    std::vector<uint32_t> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // In an image 10 wide, a part starting at left 3, top 2 has its second row (y = 1) at
        // index (2 + 1) * 10 + 3 = 33.
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(r.top + y) * width + r.left;
        std::copy(row, row + w, block.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    const BITMAPINFO blockInfo = TopDownInfo(w, h);
    SetDIBitsToDevice(dc, destX, destY, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                      block.data(), &blockInfo, DIB_RGB_COLORS);
}

HICON IconFromImage(const Image* image) {
    const int width = ImageWidth(image);
    const int height = ImageHeight(image);
    if (width < 1 || height < 1) return nullptr;
    const std::vector<uint32_t> pixels = ReadPixels(image);
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return nullptr;

    BITMAPINFO info = TopDownInfo(width, height);
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr || bits == nullptr) {
        if (colour != nullptr) DeleteObject(colour);
        return nullptr;
    }
    // Icons carry straight alpha; the drawing layer's pixels are premultiplied.
    auto* out = static_cast<uint32_t*>(bits);
    for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = Unpremultiplied(pixels[i]);
    // The mask is ignored for 32-bit colour with alpha, but must exist.
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO icon{};
    icon.fIcon = TRUE;
    icon.hbmColor = colour;
    icon.hbmMask = mask;
    HICON made = mask != nullptr ? CreateIconIndirect(&icon) : nullptr;
    // CreateIconIndirect copies both bitmaps, so these are deleted whether or not the icon was
    // made.
    DeleteObject(colour);
    if (mask != nullptr) DeleteObject(mask);
    return made;
}

}  // namespace quillmark::platform::win32windows
