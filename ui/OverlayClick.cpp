#include "ui/OverlayClick.h"

#include "panel/LayoutGeometry.h"
#include "panel/TopBarLayout.h"
#include "platform/MessageBox.h"
#include "sequencer/StepPlayback.h"
#include "ui/CardMenu.h"

namespace quillmark {

namespace {

// The tool windows open here as they are built; until then a press on their buttons is
// taken and nothing opens.
void OpenAboutWindow(platform::WindowHandle) {}
void OpenEffectsWindow(platform::WindowHandle) {}
void OpenMidiDeviceWindow(platform::WindowHandle) {}
void OpenTempoEntry(platform::WindowHandle) {}

void PressTempo(platform::WindowHandle window) {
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
        OpenAboutWindow(window);
    } else if (RectContains(bar.tempo, x, y)) {
        PressTempo(window);
    } else if (RectContains(bar.effects, x, y)) {
        OpenEffectsWindow(window);
    } else if (RectContains(bar.midi, x, y)) {
        OpenMidiDeviceWindow(window);
    } else if (RectContains(bar.cards, x, y)) {
        ToggleCardMenu(window);
    } else {
        return cardMenuOpen && HandleCardMenuClick(window, x, y);
    }
    return true;
}

}  // namespace quillmark
