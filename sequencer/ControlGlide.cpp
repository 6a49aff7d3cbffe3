/*
 * Moves knobs and faders a share of the remaining way toward their targets on each timer tick. The
 * tick hands each row that has a target to GlideRow, which goes through the same ApplyKnobValue
 * and MoveFaderHandle as the mouse. Clearing a row's target ends its glide, and the timer is
 * killed once no row is moving.
 */
#include "sequencer/ControlGlide.h"

#include <algorithm>
#include <cmath>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "sequencer/AppMessages.h"
#include "sequencer/Faders.h"
#include "sequencer/Knobs.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

namespace {

struct GlideStep {
    double position;
    bool arrived;
};

// From 0.5 toward 1.0 the steps are 0.675, then 0.78875; a share alone would never reach the end,
// so the last stretch is jumped.
GlideStep StepToward(double current, double target) {
    if (std::abs(target - current) < kGlideSnap) return {target, true};
    return {std::clamp(current + (target - current) * kGlideShare, 0.0, 1.0), false};
}

// Moves one control; true while it has not arrived.
bool GlideRow(SequencerPart& sequencer, platform::WindowHandle window, int row, double target) {
    PanelState& panel = sequencer.panel;
    if (KnobState* knob = KnobForRow(panel, row)) {
        // Replacing the whole state below also clears the dragging flag, so KnobDrag ignores
        // further mouse moves.
        const GlideStep step = StepToward(knob->value, target);
        *knob = {step.position, step.position, 0, false};
        ApplyKnobValue(sequencer, window, row, step.position);
        InvalidateElement(window, row, 0, true);
        return !step.arrived;
    }
    if (IsFader(row)) {
        const double current = static_cast<double>(panel.sliderOffsets[static_cast<std::size_t>(row)]) / kFaderTravel;
        const GlideStep step = StepToward(current, target);
        MoveFaderHandle(panel, window, row, static_cast<int32_t>(step.position * kFaderTravel + 0.5), true);
        return !step.arrived;
    }
    return false;
}

}  // namespace

void ControlGlideTick(SequencerPart& sequencer, platform::WindowHandle window) {
    bool moving = false;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        double& target = sequencer.panel.controlTargets[static_cast<std::size_t>(row)];
        // A NaN compares false here and passes; the check below drops it.
        if (target < 0.0) continue;
        // Past the end a glide would never come within the snap distance and never stop.
        const bool still = !std::isnan(target) && GlideRow(sequencer, window, row, std::min(target, 1.0));
        if (still) {
            moving = true;
        } else {
            target = kNoControlTarget;
        }
    }
    if (!moving) platform::KillWindowTimer(window, kControlGlideTimerId);
}

}  // namespace quillmark
