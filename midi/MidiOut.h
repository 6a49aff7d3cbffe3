#pragma once
// What the machine sends out over MIDI while it plays, as the settings file keeps it: the
// clock (with Start, Stop and Continue) and the steps' instruments as drum notes, each
// instrument on the note of its entry in the note map, and where they go: on JACK the one
// MIDI input of another client that our midi_out is connected to, elsewhere an output port
// of the system's MIDI (ALSA, winmm) that the sending thread (midi/MidiSender.h) feeds. The
// timeline makes the messages (audio/StepTimeline.h); these functions pass the choices to it
// and keep them in the file, and watch that the destination stays there. GUI thread only.

#include <array>
#include <chrono>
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
    // The destination went away; it is connected again (All Notes Off first) once it is back.
    bool lost = false;
};

// Each takes effect from the next period played and is written to the settings file (a
// failed write says so on the status line, and the choice holds all the same).
void SetClockOut(MidiPart& midi, bool on);
void SetNotesOut(MidiPart& midi, bool on);
// instrument 0 … 11, note 0 … 127; anything else is refused (false) and nothing changes.
bool SetInstrumentNote(MidiPart& midi, int instrument, int note);
// A note map entry as the file holds it: a whole number 0 … 127 and nothing else.
std::optional<uint8_t> ParseNoteSetting(std::u16string_view text);
// Whether the sound output's own client carries the MIDI out (JACK's midi_out); otherwise
// it goes through the system's MIDI output ports, sent by time.
bool MidiOutOnOutputClient(const MidiPart& midi);
// Where MIDI out can go now: the JACK server's full port names where the output's client
// carries it, else the system's MIDI output ports.
std::vector<std::u16string> MidiOutDestinations(const MidiPart& midi);
// Connects the MIDI out to destination alone (empty: to nothing) and writes the choice to
// the settings file; false when the output refuses it, and then nothing is remembered.
bool ChooseMidiOutDestination(MidiPart& midi, std::u16string_view destination);
// What the window's MIDI OUT line says: where the messages leave, or that they cannot.
std::u16string MidiOutLine(const MidiPart& midi);
// The watch of the chosen destination (timer kMidiOutWatchTimerId, and a send refused): one
// that went away stops the sending and is said on the status line; one that is back is
// connected again, All Notes Off on the notes' channel first, and said too.
void WatchMidiOut(MidiPart& midi);
// Followed by the full name of our client's port (AudioOutputMidiOutName).
inline constexpr char16_t kMidiOutOnJackText[] = u"Sent through the JACK port ";
inline constexpr char16_t kMidiOutNoDeviceText[] = u"No MIDI OUT device chosen";
inline constexpr char16_t kMidiOutSentToText[] = u"Sent to ";
inline constexpr char16_t kMidiOutGoneText[] = u"MIDI out device no longer connected: ";
inline constexpr char16_t kMidiOutBackText[] = u"MIDI out device connected again: ";
// The machine's end, once its input is closed and before its output closes: a run it leads
// stops, and the Stop and the note-offs still due leave (through the sending thread's port or
// our JACK client's midi_out) before the port closes. A device that renders nothing more or
// a port that went away holds the end up no longer than `limit`.
inline constexpr std::chrono::milliseconds kMidiOutFinishLimit{500};
void FinishMidiOut(MidiPart& midi, std::chrono::milliseconds limit = kMidiOutFinishLimit);
// At start-up, once the sound output is open: the choices the file keeps; an entry missing
// or refused keeps its default. A kept destination that is not there now stays remembered,
// leaves the MIDI out unconnected and says so on the status line.
void RestoreMidiOut(MidiPart& midi);

}  // namespace quillmark
