/*
 * Converts between design and client pixels with one uniform scale, worked out afresh from the
 * window's client size at each call. Rectangles multiply by it and the hit test divides by it, so
 * a resize needs no notification here. Repainting an element builds on the same rectangle.
 */
#include "panel/LayoutGeometry.h"

#include "panel/LayoutTable.h"

namespace quillmark {

namespace {

// Toward zero, as the design coordinates (which may be negative) are mapped everywhere.
int32_t Trunc(double value) { return static_cast<int32_t>(value); }

}  // namespace

double ViewScaleFor(platform::PixelSize client) {
    const DesignSize extent = DesignExtent();
    const double sx = static_cast<double>(client.width) / extent.width;
    const double sy = static_cast<double>(client.height) / extent.height;
    // The smaller ratio lets the whole design fit: ratios 0.5 and 0.8 give 0.5, leaving spare
    // height.
    const double s = sx < sy ? sx : sy;
    return s > 0.0 ? s : 0.0;
}

double ViewScale(platform::WindowHandle window) {
    const double s = ViewScaleFor(platform::ClientSize(window));
    // An empty client yields 1.0 here, which keeps the hit test from dividing by zero.
    return s > 0.0 ? s : 1.0;
}

platform::PixelRect ElementClientRect(platform::WindowHandle window, int row, int32_t extraX) {
    if (row < 0 || row >= kLayoutRowCount) return {};
    const LayoutElement& e = LayoutTable[row];
    const double s = ViewScale(window);
    // The shift is added before scaling: x 10, width 20, extraX 5 at scale 0.5 gives left 7 and
    // right 18.
    const double left = static_cast<double>(e.x) + extraX;
    // Right and bottom grow by a whole pixel so a scaled element never loses its last column.
    return {Trunc(left * s), Trunc(e.y * s), Trunc((left + e.w) * s + 1.0),
            Trunc((static_cast<double>(e.y) + e.h) * s + 1.0)};
}

platform::PixelRect GrowRect(const platform::PixelRect& rect, int32_t by) {
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

bool RectContains(const platform::PixelRect& rect, int32_t x, int32_t y) {
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

void InvalidateElement(platform::WindowHandle window, int row, int32_t extraX, bool immediate) {
    if (row < 0 || row >= kLayoutRowCount) return;
    // This covers one position; an element that moved needs a call with its old extraX as well as
    // its new one.
    platform::InvalidateWindowRect(window, GrowRect(ElementClientRect(window, row, extraX), 2));
    if (immediate) platform::PaintWindowNow(window);
}

int HitTestElement(platform::WindowHandle window, int32_t clientX, int32_t clientY, RoleTest roleTest) {
    const double s = ViewScale(window);
    if (s <= 0.0 || roleTest == nullptr) return -1;
    const int32_t px = Trunc(clientX / s);
    const int32_t py = Trunc(clientY / s);
    // Going backwards lets the later of two overlapping rows win.
    for (int row = kLayoutRowCount - 1; row >= 0; --row) {
        if (!roleTest(row)) continue;
        const LayoutElement& e = LayoutTable[row];
        if (e.x <= px && px < e.x + e.w && e.y <= py && py < e.y + e.h) return row;
    }
    return -1;
}

}  // namespace quillmark
