/*
 * Tests a press against the top bar's rectangles, laid out afresh from the client's current width,
 * and runs the action of the first one that contains it. A press on the tempo first passes a check
 * of the clock source; the dialog's answer is then handed to the sequencer here. A press that
 * meets no button goes to the card menu if it is open, and its answer decides whether the panel
 * gets the press.
 */
#include "ui/OverlayClick.h"

#include <optional>

#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"
#include "platform/MessageBox.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/Tempo.h"
#include "ui/AboutWindow.h"
#include "ui/CardMenu.h"
#include "ui/EffectsToolWindow.h"
#include "ui/MidiDeviceWindow.h"
#include "ui/TempoDialog.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

void OpenTempoEntry(UiPart& ui, platform::WindowHandle window) {
    // Returns only once the dialog has closed; a cancelled entry gives no value and leaves the
    // tempo as it was.
    if (const std::optional<double> bpm = ShowBpmEditDialog(ui, window, ui.sequencer.panel.tempoBpm)) {
        SetTempoBpm(ui.sequencer, window, *bpm);
    }
}

void PressTempo(UiPart& ui, platform::WindowHandle window) {
    if (ui.sequencer.transport.source == StepSource::midiClock) {
        platform::ShowMessageBox(window, u"Tempo is currently controlled by external MIDI Clock.", u"Set Tempo",
                                 platform::MessageBoxIcon::Information);
        return;
    }
    // A Link session shares its tempo both ways; the shared transport's master rules it.
    if (ui.sequencer.transport.source == StepSource::jackTransport) {
        platform::ShowMessageBox(window, u"Tempo is currently controlled by the JACK transport.", u"Set Tempo",
                                 platform::MessageBoxIcon::Information);
        return;
    }
    OpenTempoEntry(ui, window);
}

}  // namespace

bool HandleOverlayClick(UiPart& ui, platform::WindowHandle window, int32_t x, int32_t y) {
    // Tested in this order: where the right-hand buttons overlap the tempo box in a narrow
    // window, the tempo wins.
    const TopBarRects bar = TopBarLayout(platform::ClientSize(window).width);
    if (RectContains(bar.info, x, y)) {
        ShowAboutWindow(ui, window);
    } else if (RectContains(bar.tempo, x, y)) {
        PressTempo(ui, window);
    } else if (ui.toolWindowsOffered && RectContains(bar.effects, x, y)) {
        ShowEffectsWindow(ui, window);
    } else if (ui.toolWindowsOffered && RectContains(bar.midi, x, y)) {
        ShowMidiDeviceWindow(ui, window);
    } else if (RectContains(bar.cards, x, y)) {
        ToggleCardMenu(ui, window);
    } else {
        // Also reached from the effects or MIDI rectangle while tool windows are not offered, so
        // such a press can go on to the panel.
        return ui.cardMenuOpen && HandleCardMenuClick(ui, window, x, y);
    }
    // Taken even when the tempo was refused or its dialog cancelled, so the press does not reach a
    // control underneath.
    return true;
}

}  // namespace quillmark
