// Which picture each element shows for the current state of the sequencer and the panel.

#include <cstring>

#include "panel/ElementImages.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "ui/Renderer.h"

namespace quillmark {

namespace {

// A step that is not set stays dark whatever else holds. A set one shows throughout pattern view,
// otherwise only while it is playing or its key is held: with step 5 set and patternView off, the
// key lights while running is true and currentStep is 5.
bool StepKeyLit(int row, const LayoutElement& e) {
    const StepKeyPlace place = StepKeyPosition(e.name);
    if (!place.valid || !livePattern[place.line][place.step]) return false;
    const bool playing = running && static_cast<uint64_t>(place.step) == currentStep;
    return patternView || playing || heldStepKey == row;
}

}  // namespace

bool IsElementLit(int row) {
    if (row < 0 || row >= kLayoutRowCount) return false;
    const LayoutElement& e = LayoutTable[row];
    // The first case that names the element decides, even when its answer is no.
    if (IsBeatLamp(row)) return running && (patternView || currentStep == 0);
    if (IsRunSwitch(row)) return running;
    if (IsPatternSwitch(row)) return patternView;
    if (IsClearAllSwitch(row)) return clearAllHeld;
    if (IsLineClearSwitch(row)) return heldLineClear == row;
    // An answer below 1 passes the row on to the later cases; a switch for 16 steps is lit only
    // while sequenceLength is 16.
    if (const int32_t steps = LengthSwitchSteps(row); steps >= 1) {
        return sequenceLength == static_cast<uint64_t>(steps);
    }
    if (IsStepKey(row)) return StepKeyLit(row, e);
    // Whatever is left needs this type as well as its own toggle bit.
    return std::strcmp(e.type, "ImageToggleButton") == 0 && toggleBits.test(static_cast<std::size_t>(row));
}

const platform::Image* ElementImage(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= ElementImages.size()) return nullptr;
    const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
    if (pair.lit != nullptr && IsElementLit(row)) return pair.lit.get();
    return pair.normal.get();
}

}  // namespace quillmark
