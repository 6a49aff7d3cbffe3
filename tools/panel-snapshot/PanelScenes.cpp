/*
 * Puts a machine's sequencer into a fixed, busy-looking state by writing its panel and transport
 * fields directly, without starting playback. Switches and faders are found by layout name, and
 * each row found indexes the panel's arrays.
 */
#include "tools/panel-snapshot/PanelScenes.h"

#include "panel/LayoutRoles.h"
#include "sequencer/SequencerPart.h"

namespace quillmark::snapshot {

namespace {

void SwitchOn(PanelState& panel, const char* name) {
    // A name the layout lacks gives a negative row and is skipped silently, so a renamed element
    // just stays off in the picture.
    const int row = FindElementRow(name);
    if (row >= 0) panel.toggleBits.set(static_cast<std::size_t>(row));
}

void SetFader(PanelState& panel, const char* name, int32_t offset) {
    const int row = FindElementRow(name);
    if (row >= 0) panel.sliderOffsets[static_cast<std::size_t>(row)] = offset;
}

}  // namespace

void SetWorkedState(SequencerPart& sequencer) {
    PanelState& panel = sequencer.panel;
    Transport& transport = sequencer.transport;
    Pattern& livePattern = transport.livePattern;
    for (int step = 0; step < kPatternSteps; step += 4) livePattern[0][step] = true;  // kick
    livePattern[1][4] = livePattern[1][12] = true;                                    // snare
    for (int step = 0; step < kPatternSteps; step += 2) livePattern[2][step] = true;  // hats
    livePattern[4][3] = livePattern[4][11] = livePattern[4][14] = true;
    for (const char* name : {"sw_001", "sw_002", "sw_003", "sw_028", "sw_022", "sw_014"}) SwitchOn(panel, name);
    SetFader(panel, "slider_001", 650);
    SetFader(panel, "slider_002", 480);
    SetFader(panel, "slider_003", 325);
    SetFader(panel, "slider_005", 120);
    panel.tempoKnob.value = 0.75;
    panel.volumeKnob.value = 0.5;
    // Steps count from 0, so the holes at 12 and 14 lie beyond these 12 steps.
    transport.sequenceLength = 12;
    transport.currentStep = 3;
    transport.running = true;
    transport.patternView = true;
}

}  // namespace quillmark::snapshot
