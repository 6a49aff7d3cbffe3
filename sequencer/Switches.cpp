#include "sequencer/Switches.h"

#include "audio/AudioEngine.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepKeys.h"
#include "sequencer/StepPlayback.h"

namespace quillmark {

namespace {

void PressRunSwitch(platform::WindowHandle window, int) {
    // Step 0 is due at the press and the clock's grid starts there, so the gap from it to
    // step 1 is a period like every other.
    const StepDueTime pressed = std::chrono::steady_clock::now();
    uint64_t column = currentStep;
    running = !running;
    RedrawRunSwitch(window);
    if (running) {
        // The first step sounds at the press; the first step message plays step 1.
        currentStep = 0;
        TriggerStep(0, pressed);
        column = 0;
    }
    // After the restart at step 0, so the lamp shows the first beat.
    UpdateBeatLamp(window);
    // On a stop this darkens the column that was playing, on a start it lights column 0.
    if (!patternView) RedrawStepColumn(window, column);
    SyncStepClock(window, pressed);
    platform::PaintWindowNow(window);
}

}  // namespace

void PressPatternSwitch(platform::WindowHandle window, int row) {
    patternView = !patternView;
    audioEngine.SetMuted(patternView);
    if (patternView) audioEngine.RequestStopAll();
    InvalidateElement(window, row, 0, false);
    UpdateBeatLamp(window);
    RedrawPunchedKeys(window);
    platform::PaintWindowNow(window);
}

void PressLengthSwitch(platform::WindowHandle window, int row) {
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
    if (currentStep >= length) {
        const bool showsColumn = running && !patternView;
        if (showsColumn) RedrawStepColumn(window, column);
        currentStep = 0;
        if (showsColumn) RedrawStepColumn(window, 0);
        UpdateBeatLamp(window);
    }
    platform::PaintWindowNow(window);
}

namespace {

struct SwitchRole {
    RoleTest test;
    void (*press)(platform::WindowHandle window, int row);
};

// In the order they are tried: where two buttons overlap, a role earlier here wins.
constexpr SwitchRole kSwitchRoles[] = {
    {IsRunSwitch, PressRunSwitch},         {IsPatternSwitch, PressPatternSwitch},
    {IsLengthSwitch, PressLengthSwitch},   {IsClearAllSwitch, PressClearAll},
    {IsLineClearSwitch, PressLineClear},   {IsStepKey, PressStepKey},
};

}  // namespace

bool HandleSwitchClick(platform::WindowHandle window, int32_t x, int32_t y) {
    for (const SwitchRole& role : kSwitchRoles) {
        const int row = HitTestElement(window, x, y, role.test);
        if (row < 0) continue;
        role.press(window, row);
        return true;
    }
    return false;
}

void RedrawRunSwitch(platform::WindowHandle window) {
    InvalidateElement(window, FindVisibleElementRow("sw_007"), 0, false);
}

}  // namespace quillmark
