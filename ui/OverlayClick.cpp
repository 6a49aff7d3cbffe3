/*
 * Turns a left press on the overlay into the action of the box it falls in. The boxes are worked
 * out from the client width at each press, so they follow a resize without any stored state. A
 * press outside the five boxes goes to the card menu while that is open, and the result tells the
 * caller whether the press is used up.
 */
#include "ui/OverlayClick.h"

#include <optional>

#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"
#include "platform/MessageBox.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Tempo.h"
#include "ui/AboutWindow.h"
#include "ui/CardMenu.h"
#include "ui/EffectsToolWindow.h"
#include "ui/MidiDeviceWindow.h"
#include "ui/TempoDialog.h"

namespace quillmark {

namespace {

void OpenTempoEntry(platform::WindowHandle window) {
    // No answer, as after a cancel, leaves the tempo as it was.
    if (const std::optional<double> bpm = ShowBpmEditDialog(window, tempoBpm)) SetTempoBpm(window, *bpm);
}

void PressTempo(platform::WindowHandle window) {
    // While the MIDI clock sets the tempo no entry is offered, yet the press still counts as
    // taken.
    if (midiClockSync) {
        platform::ShowMessageBox(window, u"Tempo is currently controlled by external MIDI Clock.", u"Set Tempo",
                                 platform::MessageBoxIcon::Information);
        return;
    }
    OpenTempoEntry(window);
}

}  // namespace

bool HandleOverlayClick(platform::WindowHandle window, int32_t x, int32_t y) {
    // Tested in this order: where the right-hand buttons overlap the tempo box in a narrow
    // window, the tempo wins.
    const TopBarRects bar = TopBarLayout(platform::ClientSize(window).width);
    if (RectContains(bar.info, x, y)) {
        ShowAboutWindow(window);
    } else if (RectContains(bar.tempo, x, y)) {
        PressTempo(window);
    } else if (RectContains(bar.effects, x, y)) {
        ShowEffectsWindow(window);
    } else if (RectContains(bar.midi, x, y)) {
        ShowMidiDeviceWindow(window);
    } else if (RectContains(bar.cards, x, y)) {
        ToggleCardMenu(window);
    } else {
        // With the menu closed the press goes on to the panel; with it open the menu decides.
        return cardMenuOpen && HandleCardMenuClick(window, x, y);
    }
    return true;
}

}  // namespace quillmark
