#pragma once
// What the drawing handles of platform/Drawing.h are on GDI+, and what the Win32 windows need
// of them: a canvas over a device context, an image copied onto one, an icon handle. Only
// platform code (this folder and platform/win32) includes this header.

#include "platform/win32/Win32Api.h"
// WIN32_LEAN_AND_MEAN leaves out the COM types (IStream, PROPID) GDI+ is declared with.
#include <objidl.h>
// GDI+'s headers use min and max, which NOMINMAX takes away.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "platform/Drawing.h"

namespace quillmark::platform {

struct Image {
    int width = 0;
    int height = 0;
    // Premultiplied ARGB, rows from the top, no padding: the pixels GDI+ draws from and into.
    std::vector<uint32_t> pixels;
    Gdiplus::GpBitmap* bitmap = nullptr;  // PixelFormat32bppPARGB over pixels, owned
};

// What SaveState keeps beside GDI+'s own saved state.
struct CanvasLevel {
    Gdiplus::GraphicsState saved = 0;
    Compositing compositing = Compositing::blend;
    Interpolation interpolation = Interpolation::bilinear;
};

struct Canvas {
    Gdiplus::GpGraphics* graphics = nullptr;  // owned
    ImagePtr bitmap;                          // null for a canvas over a device context
    std::vector<CanvasLevel> levels{CanvasLevel{}};
};

struct Icon {
    ImagePtr picture;
    HICON handle = nullptr;  // owned; null when the system could not make one
};

// A transparent picture of the given size; null when a side is below 1 or too large, or the
// memory cannot be had.
ImagePtr CreateBlankImage(int width, int height);

// Starts GDI+ once for the process, from whichever thread asks first. False when it cannot
// start; every drawing function then does nothing.
bool StartGdiplus();

// A canvas drawing onto a device context (a window's, during its paint). The context stays
// the caller's; CanvasImage gives null for it.
CanvasPtr CanvasOnDeviceContext(HDC dc);

// Copies the image 1:1 onto dc with its top left corner at (x, y), pixels replaced as they
// are (a back buffer onto the window). False when nothing was copied.
bool CopyImageToDeviceContext(HDC dc, const Image* image, int x, int y);

// The icon as a system icon handle, for WM_SETICON; valid while the icon lives.
HICON IconHandle(const Icon* icon);

}  // namespace quillmark::platform
