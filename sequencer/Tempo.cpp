/*
 * Carries a new tempo from the panel to the rest of the program and repaints the readout.
 * SetTempoBpm limits the value and turns the knob to match; ChangeTempo takes its value as given
 * and leaves the knob alone.
 */
#include "sequencer/Tempo.h"

#include <algorithm>
#include <cmath>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/TopBarLayout.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {

void InvalidateTempoReadout(platform::WindowHandle window) {
    const platform::PixelRect tempo = TopBarLayout(platform::ClientSize(window).width).tempo;
    platform::InvalidateWindowRect(window, GrowRect(tempo, 2));
}

void ChangeTempo(SequencerPart& sequencer, platform::WindowHandle window, double bpm) {
    // Stored first, because neither call below is handed the new value.
    sequencer.panel.tempoBpm = bpm;
    PassTempo(sequencer);
    if (sequencer.tempoChanged) sequencer.tempoChanged();
    // Without a window the tempo still takes effect; only the painting is skipped.
    if (!platform::WindowExists(window)) return;
    InvalidateTempoReadout(window);
    platform::PaintWindowNow(window);
}

void SetTempoBpm(SequencerPart& sequencer, platform::WindowHandle window, double bpm) {
    // Not-a-number would pass through both limits below, as its comparisons are false.
    if (std::isnan(bpm)) return;
    const double b = bpm < kMinTempoBpm ? kMinTempoBpm : std::min(bpm, kMaxTempoBpm);
    const double v = std::clamp((b - kMinTempoBpm) / (kMaxTempoBpm - kMinTempoBpm), 0.0, 1.0);
    sequencer.panel.tempoKnob = {v, v, 0, false};
    ChangeTempo(sequencer, window, b);
    InvalidateElement(window, FindVisibleElementRow("rotary_002"), 0, true);
}

}  // namespace quillmark
