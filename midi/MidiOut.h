#pragma once
// What the machine sends out over MIDI while it plays, as the settings file keeps it: the
// clock (with Start, Stop and Continue) and the steps' instruments as drum notes, each
// instrument on the note of its entry in the note map, and where they go (on JACK: the one
// MIDI input of another client that our midi_out is connected to). The timeline does the sending
// (audio/StepTimeline.h); these functions pass the choices to it and keep them in the file.
// GUI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/StepTimeline.h"

namespace quillmark {

struct MidiPart;

inline constexpr char16_t kClockOutKey[] = u"ClockOut";
inline constexpr char16_t kNotesOutKey[] = u"NotesOut";
inline constexpr char16_t kOutputDeviceKey[] = u"OutputDevice";
inline constexpr char16_t kNoteMapSection[] = u"NoteMap";

struct MidiOutChoice {
    bool clockOut = false;
    bool notesOut = false;
    std::array<uint8_t, kStepHitLimit> noteMap = kDefaultNoteMap;
    std::u16string destination;  // empty: midi_out goes nowhere
};

// Each takes effect from the next period played and is written to the settings file (a
// failed write says so on the status line, and the choice holds all the same).
void SetClockOut(MidiPart& midi, bool on);
void SetNotesOut(MidiPart& midi, bool on);
// instrument 0 … 11, note 0 … 127; anything else is refused (false) and nothing changes.
bool SetInstrumentNote(MidiPart& midi, int instrument, int note);
// A note map entry as the file holds it: a whole number 0 … 127 and nothing else.
std::optional<uint8_t> ParseNoteSetting(std::u16string_view text);
// Where the sound output's MIDI out can go now, by the server's full port names; empty
// where the output carries no MIDI out (not JACK) or none is open.
std::vector<std::u16string> MidiOutDestinations(const MidiPart& midi);
// Connects the MIDI out to destination alone (empty: to nothing) and writes the choice to
// the settings file; false when the output refuses it, and then nothing is remembered.
bool ChooseMidiOutDestination(MidiPart& midi, std::u16string_view destination);
// At start-up, once the sound output is open: the choices the file keeps; an entry missing
// or refused keeps its default. A kept destination that is not there now stays remembered,
// leaves the MIDI out unconnected and says so on the status line.
void RestoreMidiOut(MidiPart& midi);

}  // namespace quillmark
