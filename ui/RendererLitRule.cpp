// Which picture each element shows for the current state of the sequencer and the panel.

#include <cstring>

#include "panel/ElementImages.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/SequencerPart.h"
#include "ui/Renderer.h"

namespace quillmark {

namespace {

bool StepKeyLit(const SequencerPart& sequencer, int row, const LayoutElement& e) {
    const Transport& t = sequencer.transport;
    const StepKeyPlace place = StepKeyPosition(e.name);
    // The place indexes the pattern only once it is known to be valid. A step that is not set
    // stays dark, even while played or held.
    if (!place.valid || !t.livePattern[place.line][place.step]) return false;
    const bool playing = t.running && static_cast<uint64_t>(place.step) == t.currentStep;
    // With the pattern view off, running and currentStep 4, a set step 4 is lit and a set step 5
    // is dark unless its key is held.
    return t.patternView || playing || sequencer.held.heldStepKey == row;
}

}  // namespace

bool IsElementLit(const SequencerPart& sequencer, int row) {
    if (row < 0 || row >= kLayoutRowCount) return false;
    const LayoutElement& e = LayoutTable[row];
    const Transport& t = sequencer.transport;
    const HeldButtons& held = sequencer.held;
    // The first case that names the element decides, even when its answer is no.
    if (IsBeatLamp(row)) return t.running && (t.patternView || t.currentStep == 0);
    if (IsRunSwitch(row)) return t.running;
    if (IsPatternSwitch(row)) return t.patternView;
    if (IsClearAllSwitch(row)) return held.clearAllHeld;
    if (IsLineClearSwitch(row)) return held.heldLineClear == row;
    // A result below 1 means the row is no length switch and the tests go on; a switch for 16
    // steps is lit only while sequenceLength is 16.
    if (const int32_t steps = LengthSwitchSteps(row); steps >= 1) {
        return t.sequenceLength == static_cast<uint64_t>(steps);
    }
    if (IsStepKey(row)) return StepKeyLit(sequencer, row, e);
    // Rows without a rule above: a toggle button follows its stored bit, any other type is never
    // lit.
    return std::strcmp(e.type, "ImageToggleButton") == 0 &&
           sequencer.panel.toggleBits.test(static_cast<std::size_t>(row));
}

const platform::Image* ElementImage(const SequencerPart& sequencer, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= ElementImages.size()) return nullptr;
    const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
    // The rule is asked only when there is a lit picture to choose.
    if (pair.lit != nullptr && IsElementLit(sequencer, row)) return pair.lit.get();
    return pair.normal.get();
}

}  // namespace quillmark
