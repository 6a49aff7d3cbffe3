/*
 * Hands a new tempo to the step clock and the screen; a typed number is first limited and turned
 * into a knob position, then goes through ChangeTempo.
 */
#include "sequencer/Tempo.h"

#include <algorithm>
#include <cmath>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/TopBarLayout.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepClock.h"

namespace quillmark {

void InvalidateTempoReadout(platform::WindowHandle window) {
    const platform::PixelRect tempo = TopBarLayout(platform::ClientSize(window).width).tempo;
    platform::InvalidateWindowRect(window, GrowRect(tempo, 2));
}

void ChangeTempo(platform::WindowHandle window, double bpm) {
    tempoBpm = bpm;
    SetStepClockTempo(tempoBpm);
    // Without a window the value and the clock are already up to date; only the drawing is
    // skipped.
    if (!platform::WindowExists(window)) return;
    InvalidateTempoReadout(window);
    platform::PaintWindowNow(window);
}

void SetTempoBpm(platform::WindowHandle window, double bpm) {
    // NaN fails every comparison, so it would slip past both limits below and reach the clock.
    if (std::isnan(bpm)) return;
    const double b = bpm < kMinTempoBpm ? kMinTempoBpm : std::min(bpm, kMaxTempoBpm);
    // The knob's travel is linear in BPM: 120 gives (120 - 40) / 200 = 0.4.
    const double v = std::clamp((b - kMinTempoBpm) / (kMaxTempoBpm - kMinTempoBpm), 0.0, 1.0);
    tempoKnob = {v, v, 0, false};
    ChangeTempo(window, b);
    InvalidateElement(window, FindVisibleElementRow("rotary_002"), 0, true);
}

}  // namespace quillmark
