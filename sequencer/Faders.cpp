/*
 * Lets the mouse grab and slide a fader handle. FaderGrab notes the mouse x and the handle's
 * offset, FaderDrag works out each new offset from those two, and MoveFaderHandle stores it and
 * repaints. Mouse positions are divided by the view scale first, so the handle keeps pace with the
 * mouse at any scale. FaderRelease clears the dragged row but leaves the mouse capture to its
 * caller.
 */
#include "sequencer/Faders.h"

#include <algorithm>
#include <cstdint>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/Knobs.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

namespace {

// At scale 0.5, client pixel 101 is design pixel 202. A scale of zero or less gives 0 instead of a
// division by zero.
int32_t DesignPixel(int32_t clientPixel, double scale) {
    if (scale <= 0.0) return 0;
    // Toward zero, and kept inside the integer range however far the captured mouse went.
    return static_cast<int32_t>(std::clamp(clientPixel / scale, double{INT32_MIN}, double{INT32_MAX}));
}

platform::PixelRect UnionOf(const platform::PixelRect& a, const platform::PixelRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The left and top edges belong to the handle, the right and bottom ones do not.
bool HandleContains(const PanelState& panel, int row, int32_t px, int32_t py) {
    const LayoutElement& e = LayoutTable[row];
    const int64_t left = static_cast<int64_t>(e.x) + panel.sliderOffsets[static_cast<std::size_t>(row)];
    return left <= px && px < left + e.w && e.y <= py && py < e.y + e.h;
}

}  // namespace

void MoveFaderHandle(PanelState& panel, platform::WindowHandle window, int row, int32_t offset, bool immediate) {
    if (!IsFader(row)) return;
    int32_t& current = panel.sliderOffsets[static_cast<std::size_t>(row)];
    const int32_t moved = std::clamp(offset, 0, kFaderTravel);
    if (moved == current) return;
    // The old rectangle must be worked out before the offset is overwritten, or the handle's
    // former place would not be repainted.
    const platform::PixelRect handles =
        UnionOf(ElementClientRect(window, row, current), ElementClientRect(window, row, moved));
    platform::InvalidateWindowRect(window, GrowRect(handles, 2));
    current = moved;
    if (immediate) platform::PaintWindowNow(window);
}

bool FaderGrab(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y) {
    ControlDrag& controlDrag = sequencer.controlDrag;
    const double s = ViewScale(window);
    if (s <= 0.0) return false;
    const int32_t px = DesignPixel(x, s);
    const int32_t py = DesignPixel(y, s);
    // Searched from the last row down, so where two handles overlap the higher row is grabbed.
    for (int row = kLayoutRowCount - 1; row >= 0; --row) {
        if (!IsFader(row) || !HandleContains(sequencer.panel, row, px, py)) continue;
        // A press that arrives while a drag is still on (its release was lost) ends that drag.
        KnobRelease(sequencer, window);
        // KnobRelease ends a knob drag only; an earlier fader drag ends by being overwritten here.
        controlDrag.faderDragRow = row;
        controlDrag.faderDragStartX = px;
        controlDrag.faderDragStartOffset = sequencer.panel.sliderOffsets[static_cast<std::size_t>(row)];
        platform::CaptureMouse(window);
        return true;
    }
    return false;
}

void FaderDrag(SequencerPart& sequencer, platform::WindowHandle window, int32_t x) {
    const ControlDrag& controlDrag = sequencer.controlDrag;
    const int row = controlDrag.faderDragRow;
    if (!IsFader(row)) return;
    // Grabbed at x 300 with offset 100, a mouse at 350 gives 150. The sum is 64 bits wide because
    // the mouse x may sit at the integer limits, and it is clamped before it is narrowed.
    const int64_t offset = static_cast<int64_t>(controlDrag.faderDragStartOffset) - controlDrag.faderDragStartX +
                           DesignPixel(x, ViewScale(window));
    MoveFaderHandle(sequencer.panel, window, row, static_cast<int32_t>(std::clamp<int64_t>(offset, 0, kFaderTravel)),
                    true);
}

void FaderRelease(ControlDrag& drag) { drag.faderDragRow = -1; }

}  // namespace quillmark
