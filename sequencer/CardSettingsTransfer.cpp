/*
 * Carries the machine's settings to and from a punch card. Capturing reads the faders, knobs and
 * switches from the panel, the length from the transport and the reverb values from the engine;
 * applying normalizes a copy of the card's settings, writes them back to those places and repaints
 * at the end. Both directions find an instrument's switch through the same row lookup, so the
 * card's switch list keeps one order. The pattern is not part of these settings: saving passes it
 * separately.
 */
#include "sequencer/CardSettingsTransfer.h"

#include <algorithm>
#include <cmath>

#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "sequencer/Faders.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/Tempo.h"

namespace quillmark {
namespace {

// Row of entry i of a card's switch list (switch order, not instrument-number order).
int CardSwitchRow(std::size_t i) {
    // Goes from list position to instrument number, then picks that instrument's line and, by its
    // side, one of the line's two switches.
    const int number = InstrumentSwitchOrder(static_cast<int>(i));
    const LineControlRows& rows = LineControls(InstrumentLineOf(number));
    return InstrumentSideOf(number) == kSideA ? rows.switchA : rows.switchB;
}

void SetKnob(KnobState& knob, double value) { knob = {value, value, 0, false}; }

void ApplyFaders(PanelState& panel, platform::WindowHandle window, const CardSettings& settings) {
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        const int row = LineControls(line).slider;
        MoveFaderHandle(panel, window, row, FaderOffsetForVolume(settings.lineVolumes[static_cast<std::size_t>(line)]),
                        false);
    }
}

void ApplySwitches(PanelState& panel, platform::WindowHandle window, const CardSettings& settings) {
    std::bitset<kLayoutRowCount>& toggleBits = panel.toggleBits;
    for (std::size_t i = 0; i < kCardInstrumentCount; ++i) {
        const int row = CardSwitchRow(i);
        // The row indexes the bitset, so one outside the layout is skipped here; capturing records
        // such a switch as off.
        if (row < 0 || row >= kLayoutRowCount) continue;
        const bool on = settings.instrumentEnabled[i];
        if (toggleBits.test(static_cast<std::size_t>(row)) == on) continue;
        toggleBits.set(static_cast<std::size_t>(row), on);
        InvalidateElement(window, row, 0, false);
    }
}

void ApplyLength(SequencerPart& sequencer, platform::WindowHandle window, const CardSettings& settings) {
    Transport& transport = sequencer.transport;
    uint64_t& sequenceLength = transport.sequenceLength;
    if (settings.sequenceLength == sequenceLength) return;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (IsLengthSwitch(row)) InvalidateElement(window, row, 0, false);
    }
    sequenceLength = settings.sequenceLength;
    // The current step must stay below the length. A new length of 12 would send step 13 to 0 and
    // leave step 5 where it is.
    if (transport.currentStep >= sequenceLength) transport.currentStep = 0;
    PassLength(sequencer);
}

void ApplyReverb(const CardSettings& settings, AudioEngine& engine, EffectsWindow& effects) {
    // The preset first, so the card's own values override what it sets.
    SelectPreset(effects, settings.effectPreset);
    for (std::size_t k = 0; k < kCardInstrumentCount; ++k) {
        engine.SetSend(static_cast<uint32_t>(k), settings.effectSends[k]);  // instrument-number order
    }
    engine.SetReturn(settings.effectReturn);
    engine.SetRoomSize(settings.effectRoomSize);
    engine.SetDamping(settings.effectDamping);
    engine.SetWidth(settings.effectWidth);
    engine.SetPreDelay(settings.effectPreDelayMs);
    engine.SetReverbEnabled(settings.effectEnabled);
    // Comes last, once the engine holds all the card's values.
    SyncFromEngine(effects);
}

}  // namespace

int32_t FaderOffsetForVolume(float volume) {
    // Adding a half before truncating rounds to the nearest offset: were the travel 100, a volume
    // of 0.256 would give 26.1 and so 26.
    const double travel = static_cast<double>(volume) * kFaderTravel + 0.5;
    // The negated comparison matters: a NaN fails every ordering test, so travel < 0.0 would let
    // it through to the cast.
    if (!(travel >= 0.0)) return 0;  // below the bottom, or not a number
    // The limit is applied while the value is still a double, because converting one too large for
    // int32_t is undefined.
    return static_cast<int32_t>(std::min(std::trunc(travel), static_cast<double>(kFaderTravel)));
}

CardSettings CaptureCardSettings(SequencerPart& sequencer) {
    const PanelState& panel = sequencer.panel;
    AudioEngine& engine = sequencer.sound.audioEngine;
    const EffectsWindow& effects = sequencer.sound.effectsWindow;
    CardSettings settings;
    // Without this flag ApplyCardSettings would ignore the card.
    settings.hasSettings = true;
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        settings.lineVolumes[static_cast<std::size_t>(line)] = LineVolume(panel, line);
    }
    // Both knobs are stored as knob values, not as gain or BPM; applying converts them again with
    // MasterGainForKnob and TempoForKnob.
    settings.masterVolume = static_cast<float>(panel.volumeKnob.value);
    settings.tempoNormalized = static_cast<float>(panel.tempoKnob.value);
    for (std::size_t i = 0; i < kCardInstrumentCount; ++i) {
        const int row = CardSwitchRow(i);
        settings.instrumentEnabled[i] =
            row >= 0 && row < kLayoutRowCount && panel.toggleBits.test(static_cast<std::size_t>(row));
    }
    settings.sequenceLength = sequencer.transport.sequenceLength;
    settings.effectEnabled = engine.IsReverbEnabled();
    settings.effectPreset = CurrentPreset(effects);
    for (std::size_t k = 0; k < kCardInstrumentCount; ++k) {
        settings.effectSends[k] = engine.GetSend(static_cast<uint32_t>(k));
    }
    settings.effectReturn = engine.GetReturn();
    settings.effectRoomSize = engine.GetRoomSize();
    settings.effectDamping = engine.GetDamping();
    settings.effectWidth = engine.GetWidth();
    settings.effectPreDelayMs = engine.GetPreDelay();
    return settings;
}

void ApplyCardSettings(SequencerPart& sequencer, platform::WindowHandle window, const PunchCard& card) {
    // An empty card, or one without settings, changes nothing, not even the display.
    if (!card.present || !card.settings.hasSettings) return;
    PanelState& panel = sequencer.panel;
    AudioEngine& engine = sequencer.sound.audioEngine;
    // A card built in memory may hold anything; the panel and the sequencer only take
    // values in range (a length of 0 would stop the step counter's modulo).
    CardSettings settings = card.settings;
    NormalizeCardSettings(settings);

    ApplyFaders(panel, window, settings);

    SetKnob(panel.volumeKnob, settings.masterVolume);
    engine.SetMasterVolume(MasterGainForKnob(panel.volumeKnob.value));
    SetKnob(panel.tempoKnob, settings.tempoNormalized);
    panel.tempoBpm = TempoForKnob(panel.tempoKnob.value);
    // The callback may be unset. It runs after tempoBpm has its new value, so it can read the
    // tempo from the panel.
    if (sequencer.tempoChanged) sequencer.tempoChanged();
    InvalidateTempoReadout(window);
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (IsKnob(row)) InvalidateElement(window, row, 0, false);
    }

    ApplySwitches(panel, window, settings);
    ApplyLength(sequencer, window, settings);
    ApplyReverb(settings, engine, sequencer.sound.effectsWindow);

    PassTempo(sequencer);
    UpdateBeatLamp(sequencer.transport, window);
    // One paint after all the changes, so the elements invalidated above are redrawn together.
    platform::PaintWindowNow(window);
}

// Saves the live pattern together with the settings as they stand at the call.
CardFileOutcome SaveSelectedCard(CardBank& bank, SequencerPart& sequencer) {
    return SaveSelectedCard(bank, sequencer.transport.livePattern, CaptureCardSettings(sequencer));
}

}  // namespace quillmark
