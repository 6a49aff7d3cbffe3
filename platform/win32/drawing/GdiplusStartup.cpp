// GDI+ is started by the first drawing call of the process, whichever thread makes it, and
// stays up until the process ends: pictures held by long-lived objects may outlive any
// point where it could be shut down safely.

#include "platform/win32/drawing/GdiplusCanvas.h"

namespace quillmark::platform {

bool StartGdiplus() {
    static const bool started = [] {
        const Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

}  // namespace quillmark::platform
