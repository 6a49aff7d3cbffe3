#pragma once
// What the machine sends out over MIDI while it plays, as the settings file keeps it: the
// clock (with Start, Stop and Continue) and the steps' instruments as drum notes, each
// instrument on the note of its entry in the note map. The timeline does the sending
// (audio/StepTimeline.h); these functions pass the choices to it and keep them in the file.
// GUI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "audio/StepTimeline.h"

namespace quillmark {

struct MidiPart;

inline constexpr char16_t kClockOutKey[] = u"ClockOut";
inline constexpr char16_t kNotesOutKey[] = u"NotesOut";
inline constexpr char16_t kNoteMapSection[] = u"NoteMap";

struct MidiOutChoice {
    bool clockOut = false;
    bool notesOut = false;
    std::array<uint8_t, kStepHitLimit> noteMap = kDefaultNoteMap;
};

// Each takes effect from the next period played and is written to the settings file (a
// failed write says so on the status line, and the choice holds all the same).
void SetClockOut(MidiPart& midi, bool on);
void SetNotesOut(MidiPart& midi, bool on);
// instrument 0 … 11, note 0 … 127; anything else is refused (false) and nothing changes.
bool SetInstrumentNote(MidiPart& midi, int instrument, int note);
// A note map entry as the file holds it: a whole number 0 … 127 and nothing else.
std::optional<uint8_t> ParseNoteSetting(std::u16string_view text);
// At start-up: the choices the file keeps; an entry missing or refused keeps its default.
void RestoreMidiOut(MidiPart& midi);

}  // namespace quillmark
