/*
 * Ends the program in two stages: the press stops and silences everything and starts a timer, and
 * the timer's tick destroys the window. powerOffPending is set at the press and is not cleared
 * here, so the shutdown cannot be started twice.
 */
#include "sequencer/PowerSwitch.h"

#include "audio/AudioEngine.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/AppMessages.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepPlayback.h"

namespace quillmark {

bool powerOffPending = false;

bool IsPowerSwitch(int row) {
    return row >= 0 && row < kLayoutRowCount && EqualsIgnoringCase(LayoutTable[row].name, "pw_001");
}

void PressPowerSwitch(platform::WindowHandle window, int row) {
    if (powerOffPending) return;
    // ApplyKnobValue reads this flag too, and keeps the master volume at 0 from here on.
    powerOffPending = true;
    if (row >= 0 && row < kLayoutRowCount) {
        toggleBits.reset(static_cast<std::size_t>(row));
        InvalidateElement(window, row, 0, true);
    }
    running = false;
    StopStepClock();
    audioEngine.SetMasterVolume(0.0f);
    platform::SetWindowTimer(window, kPowerOffTimerId, kPowerOffDelayMs);
}

void PowerOffTimerTick(platform::WindowHandle window) {
    platform::KillWindowTimer(window, kPowerOffTimerId);
    platform::DestroyWindowNow(window);
}

}  // namespace quillmark
