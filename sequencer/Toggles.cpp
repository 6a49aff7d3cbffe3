/*
 * Finds the topmost plain switch under a click and flips its bit in the panel state; the power
 * switch goes to its own routine before any bit is touched.
 */
#include "sequencer/Toggles.h"

#include <cstring>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/PowerSwitch.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

bool IsPlainToggle(int row) {
    // The range test has to come first, because row indexes LayoutTable in the same condition.
    if (row < 0 || row >= kLayoutRowCount || !LayoutTable[row].visible) return false;
    if (std::strcmp(LayoutTable[row].type, "ImageToggleButton") != 0) return false;
    return !IsRunSwitch(row) && !IsPatternSwitch(row) && !IsClearAllSwitch(row) && !IsLineClearSwitch(row) &&
           !IsLengthSwitch(row) && !IsStepKey(row);
}

bool HandleToggleClick(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y) {
    const int row = HitTestElement(window, x, y, IsPlainToggle);
    if (row < 0) return false;
    if (IsPowerSwitch(row)) {
        PressPowerSwitch(sequencer, window, row);
        return true;
    }
    // The bits are numbered by layout row.
    sequencer.panel.toggleBits.flip(static_cast<std::size_t>(row));
    InvalidateElement(window, row, 0, true);
    return true;
}

}  // namespace quillmark
