#pragma once
// Pictures of the drawing layer onto the screen: a part of an image copied to a device
// context, and an icon made from an image. They go through platform/Drawing.h alone, so
// they work over whichever drawing layer is linked. Only platform/win32 includes this.

#include "platform/win32/Win32Api.h"

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark::platform::win32windows {

// Copies `source` (image pixels, clipped to the image) to the context with its corner at
// (destX, destY). Opaque copy: the pictures shown are opaque panels and dialog faces.
void CopyImageToDc(const Image* image, const PixelRect& source, HDC dc, int destX, int destY);

// An icon of the image's size with its alpha channel; null when the image is empty. The
// caller destroys it with DestroyIcon.
HICON IconFromImage(const Image* image);

}  // namespace quillmark::platform::win32windows
