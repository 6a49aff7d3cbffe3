#include "sequencer/Switches.h"

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/StepKeys.h"

namespace quillmark {

namespace {

void PressRunSwitch(SequencerPart& sequencer, platform::WindowHandle window, int) {
    Transport& transport = sequencer.transport;
    uint64_t column = transport.currentStep;
    if (transport.running) {
        StopPlaying(sequencer, window);
    } else {
        // Step 0 sounds in the next period and the grid starts there, so the gap from it to
        // step 1 is a step like every other.
        StartPlaying(sequencer, window);
        column = 0;
    }
    RedrawRunSwitch(window);
    // After the restart at step 0, so the lamp shows the first beat.
    UpdateBeatLamp(transport, window);
    // On a stop this darkens the column that was playing, on a start it lights column 0.
    if (!transport.patternView) RedrawStepColumn(transport, window, column);
    platform::PaintWindowNow(window);
}

}  // namespace

void PressPatternSwitch(SequencerPart& sequencer, platform::WindowHandle window, int row) {
    Transport& transport = sequencer.transport;
    AudioEngine& audioEngine = sequencer.sound.audioEngine;
    transport.patternView = !transport.patternView;
    audioEngine.SetMuted(transport.patternView);
    if (transport.patternView) audioEngine.RequestStopAll();
    InvalidateElement(window, row, 0, false);
    UpdateBeatLamp(transport, window);
    RedrawPunchedKeys(transport, window);
    platform::PaintWindowNow(window);
}

void PressLengthSwitch(SequencerPart& sequencer, platform::WindowHandle window, int row) {
    Transport& transport = sequencer.transport;
    uint64_t& sequenceLength = transport.sequenceLength;
    uint64_t& currentStep = transport.currentStep;
    const int32_t steps = LengthSwitchSteps(row);
    if (steps < 1 || static_cast<uint64_t>(steps) == sequenceLength) return;
    const uint64_t length = static_cast<uint64_t>(steps);
    const uint64_t column = currentStep;
    // The new switch lights, the old one goes dark.
    for (int other = 0; other < kLayoutRowCount; ++other) {
        const int32_t otherSteps = LengthSwitchSteps(other);
        if (otherSteps < 1) continue;
        const uint64_t otherLength = static_cast<uint64_t>(otherSteps);
        if (otherLength == length || otherLength == sequenceLength) InvalidateElement(window, other, 0, false);
    }
    sequenceLength = length;
    PassLength(sequencer);
    if (currentStep >= length) {
        const bool showsColumn = transport.running && !transport.patternView;
        if (showsColumn) RedrawStepColumn(transport, window, column);
        currentStep = 0;
        if (showsColumn) RedrawStepColumn(transport, window, 0);
        UpdateBeatLamp(transport, window);
    }
    platform::PaintWindowNow(window);
}

namespace {

struct SwitchRole {
    RoleTest test;
    void (*press)(SequencerPart& sequencer, platform::WindowHandle window, int row);
};

// In the order they are tried: where two buttons overlap, a role earlier here wins.
constexpr SwitchRole kSwitchRoles[] = {
    {IsRunSwitch, PressRunSwitch},         {IsPatternSwitch, PressPatternSwitch},
    {IsLengthSwitch, PressLengthSwitch},   {IsClearAllSwitch, PressClearAll},
    {IsLineClearSwitch, PressLineClear},   {IsStepKey, PressStepKey},
};

}  // namespace

bool HandleSwitchClick(SequencerPart& sequencer, platform::WindowHandle window, int32_t x, int32_t y) {
    for (const SwitchRole& role : kSwitchRoles) {
        const int row = HitTestElement(window, x, y, role.test);
        if (row < 0) continue;
        role.press(sequencer, window, row);
        return true;
    }
    return false;
}

void RedrawRunSwitch(platform::WindowHandle window) {
    InvalidateElement(window, FindVisibleElementRow("sw_007"), 0, false);
}

}  // namespace quillmark
