// Icons on GDI+: a picture of exactly the requested size, and the system icon made from it
// for the window's title bar and task bar.

#include "platform/Drawing.h"
#include "platform/common/PremultipliedPixels.h"
#include "platform/win32/drawing/GdiplusCanvas.h"

namespace quillmark::platform {

namespace {

// A 32-bit icon with the picture's alpha; the colour planes of a system icon are not
// premultiplied.
HICON MakeSystemIcon(const Image& picture) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = picture.width;
    header.bV5Height = -picture.height;  // rows from the top
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr) return nullptr;
    auto* target = static_cast<uint32_t*>(bits);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) target[i] = Unpremultiply(picture.pixels[i]);
    HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    if (mask != nullptr) DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

}  // namespace

IconPtr MakeIcon(const void* pngBytes, std::size_t size, int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    ImagePtr decoded = DecodePng(pngBytes, size);
    if (decoded == nullptr) return nullptr;

    ImagePtr picture;
    if (decoded->width == width && decoded->height == height) {
        picture = std::move(decoded);
    } else {
        CanvasPtr canvas = CreateCanvas(width, height);
        if (canvas == nullptr) return nullptr;
        SetInterpolation(canvas.get(), Interpolation::highQualityBilinear);
        DrawImage(canvas.get(), decoded.get(), DrawRect{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
        CanvasImage(canvas.get());  // everything drawn before the canvas lets go of its bitmap
        picture = std::move(canvas->bitmap);
    }

    auto* icon = new Icon;
    icon->handle = MakeSystemIcon(*picture);
    icon->picture = std::move(picture);
    return IconPtr(icon);
}

void DestroyIcon(Icon* icon) {
    if (icon == nullptr) return;
    if (icon->handle != nullptr) ::DestroyIcon(icon->handle);
    delete icon;
}

const Image* IconImage(const Icon* icon) { return icon != nullptr ? icon->picture.get() : nullptr; }

HICON IconHandle(const Icon* icon) { return icon != nullptr ? icon->handle : nullptr; }

}  // namespace quillmark::platform
