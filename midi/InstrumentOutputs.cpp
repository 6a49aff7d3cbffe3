/*
 * Passes the user's choice to the audio engine, which holds the wish, and reports a refusal on the
 * status line. TurnOn itself never touches the settings, so start-up can share it without writing
 * back.
 */
#include "midi/InstrumentOutputs.h"

#include <optional>
#include <string>

#include "audio/AudioEngine.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "midi/SettingsFile.h"

namespace quillmark {

namespace {

bool TurnOn(MidiPart& midi, bool on) {
    AudioEngine& engine = midi.sequencer.sound.audioEngine;
    const bool carried = engine.SetInstrumentOutputs(on);
    // Only where the output could carry them: elsewhere the window's box is greyed.
    if (on && !carried && engine.OutputSharesTransport()) {
        SetMidiStatus(midi, u"Instrument outputs not made: the sound server refused their ports");
    }
    return carried;
}

}  // namespace

bool ChooseInstrumentOutputs(MidiPart& midi, bool on) {
    const bool carried = TurnOn(midi, on);
    // Written whatever the engine answered, so a choice refused now is tried again at the next
    // start-up.
    WriteSetting(midi, kOutputSection, kInstrumentOutputsKey, on ? u"1" : u"0");
    return carried;
}

bool InstrumentOutputsWanted(const MidiPart& midi) {
    return midi.sequencer.sound.audioEngine.WantsInstrumentOutputs();
}

void RestoreInstrumentOutputs(MidiPart& midi) {
    if (ReadSetting(kOutputSection, kInstrumentOutputsKey) == std::u16string(u"1")) TurnOn(midi, true);
}

}  // namespace quillmark
