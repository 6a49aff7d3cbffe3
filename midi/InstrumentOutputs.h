#pragma once
// The instruments' own outputs as the user chooses them (the engine's, audio/AudioEngine.h):
// kept in the settings file, section "Output", key "InstrumentOutputs" = 0 or 1, written on
// every change and read back at start-up once the output is open. GUI thread only.

namespace quillmark {

struct MidiPart;

inline constexpr char16_t kOutputSection[] = u"Output";
inline constexpr char16_t kInstrumentOutputsKey[] = u"InstrumentOutputs";

// Turns the twelve outputs on or off and remembers the choice; true when the output carries
// them now. A client that would not make them says so on the MIDI status line.
bool ChooseInstrumentOutputs(MidiPart& midi, bool on);
bool InstrumentOutputsWanted(const MidiPart& midi);
// "1" turns them on; anything else leaves them off. Nothing is written.
void RestoreInstrumentOutputs(MidiPart& midi);

}  // namespace quillmark
