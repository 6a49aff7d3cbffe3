/*
 * Recognises the power switch by its layout name and ends the program in two stages: the press
 * silences the machine and starts a timer, whose tick destroys the window.
 */
#include "sequencer/PowerSwitch.h"

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/AppMessages.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

bool IsPowerSwitch(int row) {
    return row >= 0 && row < kLayoutRowCount && EqualsIgnoringCase(LayoutTable[row].name, "pw_001");
}

void PressPowerSwitch(SequencerPart& sequencer, platform::WindowHandle window, int row) {
    if (sequencer.powerOffPending) return;
    sequencer.powerOffPending = true;
    // A row outside the layout skips only the switch's own repaint; the stop, the silence and the
    // timer follow regardless.
    if (row >= 0 && row < kLayoutRowCount) {
        sequencer.panel.toggleBits.reset(static_cast<std::size_t>(row));
        InvalidateElement(window, row, 0, true);
    }
    StopPlaying(sequencer, window);
    sequencer.sound.audioEngine.SetMasterVolume(0.0f);
    platform::SetWindowTimer(window, kPowerOffTimerId, kPowerOffDelayMs);
}

void PowerOffTimerTick(platform::WindowHandle window) {
    // The timer goes first, while its window still exists.
    platform::KillWindowTimer(window, kPowerOffTimerId);
    platform::DestroyWindowNow(window);
}

}  // namespace quillmark
