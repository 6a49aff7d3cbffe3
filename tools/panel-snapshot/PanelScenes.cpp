/*
 * Puts the global sequencer and panel state into one of two fixed scenes, which a later paint then
 * reads. The second scene starts from the first and writes its changes on top, so the result
 * doesn't depend on what ran before. Switches and faders are found by layout name, the rest is
 * assigned directly.
 */
#include "tools/panel-snapshot/PanelScenes.h"

#include "panel/LayoutRoles.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"

namespace quillmark::snapshot {

namespace {

// A name the layout lacks gives a negative row and is skipped, so toggleBits is never indexed with
// it.
void SwitchOn(const char* name) {
    const int row = FindElementRow(name);
    if (row >= 0) toggleBits.set(static_cast<std::size_t>(row));
}

void SetFader(const char* name, int32_t offset) {
    const int row = FindElementRow(name);
    if (row >= 0) sliderOffsets[static_cast<std::size_t>(row)] = offset;
}

}  // namespace

void SetStartState() {
    ResetSequencerState();
    ResetPanelState();
    ResetHeldButtons();
}

void SetWorkedState() {
    SetStartState();
    for (int step = 0; step < kPatternSteps; step += 4) livePattern[0][step] = true;  // kick
    livePattern[1][4] = livePattern[1][12] = true;                                    // snare
    for (int step = 0; step < kPatternSteps; step += 2) livePattern[2][step] = true;  // hats
    livePattern[4][3] = livePattern[4][11] = livePattern[4][14] = true;
    for (const char* name : {"sw_001", "sw_002", "sw_003", "sw_028", "sw_022", "sw_014"}) SwitchOn(name);
    SetFader("slider_001", 650);
    SetFader("slider_002", 480);
    SetFader("slider_003", 325);
    SetFader("slider_005", 120);
    tempoKnob.value = 0.75;
    volumeKnob.value = 0.5;
    // Counting from 0, twelve steps end at 11, so the holes punched at 12 and 14 lie past the end
    // of the sequence.
    sequenceLength = 12;
    currentStep = 3;
    running = true;
    patternView = true;
}

}  // namespace quillmark::snapshot
