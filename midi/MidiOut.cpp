/*
 * Carries the MIDI out choices between three places that have to agree: midi.midiOut, the engine's
 * timeline and the settings file. Messages leave by one of two routes, the sound output's own
 * client or midiSender, and MidiOutOnOutputClient decides which wherever it matters.
 * RestoreMidiOut loads the choices at start-up, the setters change them, and WatchMidiOut moves
 * the chosen destination between connected and lost on each timer tick. FinishMidiOut lets the
 * last messages out before the port closes.
 */
#include "midi/MidiOut.h"

#include <algorithm>
#include <string>
#include <thread>

#include "cards/Utf8.h"

#include "audio/AudioEngine.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "midi/SettingsFile.h"
#include "platform/AudioOutput.h"
#include "platform/MidiOutput.h"
#include "sequencer/AppMessages.h"

namespace quillmark {

namespace {

AudioEngine& EngineOf(MidiPart& midi) { return midi.sequencer.sound.audioEngine; }
platform::AudioOutputHandle OutputOf(const MidiPart& midi) { return midi.sequencer.sound.audioEngine.OutputDevice(); }

// Port names that are not UTF-8 cannot be chosen back by their wide text, so they are left out.
bool ConnectDestination(MidiPart& midi, std::u16string_view destination) {
    // On this route the sender is closed first, so nothing goes out twice. An empty destination is
    // passed on too, as the request to connect to nothing.
    if (MidiOutOnOutputClient(midi)) {
        midi.midiSender.Close();
        const std::optional<std::string> name = Utf16ToUtf8(destination);
        return name && platform::ConnectAudioOutputMidi(OutputOf(midi), *name);
    }
    if (destination.empty()) {
        midi.midiSender.Close();
        return true;
    }
    const std::optional<std::string> name = Utf16ToUtf8(destination);
    return name && midi.midiSender.Open(*name);
}

bool Listed(const MidiPart& midi, std::u16string_view destination) {
    const std::vector<std::u16string> there = MidiOutDestinations(midi);
    return std::find(there.begin(), there.end(), destination) != there.end();
}

void ShowMidiOut(MidiPart& midi) {
    if (midi.midiWindowViews.showMidiOut) midi.midiWindowViews.showMidiOut();
}

// While a destination is chosen, the main window's timer looks after it.
void WatchDestination(MidiPart& midi) {
    // Reads midi.midiOut.destination, so callers store the new choice before they call. Without an
    // owner window there is no timer to set or stop.
    const platform::WindowHandle window = midi.midiPort.ownerWindow.load();
    if (window == nullptr) return;
    if (midi.midiOut.destination.empty()) {
        platform::KillWindowTimer(window, kMidiOutWatchTimerId);
    } else {
        platform::SetWindowTimer(window, kMidiOutWatchTimerId, kMidiOutWatchPeriodMs);
    }
}

// Entries count from 1 in the file: instrument 0 is kept under "Instrument1".
std::u16string NoteKey(int instrument) { return u"Instrument" + WidenAscii(std::to_string(instrument + 1)); }

// Only exactly "1" or "0" counts. Anything else gives none, and the caller falls back to its
// default.
std::optional<bool> ParseSwitch(const std::optional<std::u16string>& text) {
    if (!text) return std::nullopt;
    if (*text == u"1") return true;
    if (*text == u"0") return false;
    return std::nullopt;
}

}  // namespace

void SetClockOut(MidiPart& midi, bool on) {
    midi.midiOut.clockOut = on;
    EngineOf(midi).EditTimeline([on](StepTimeline& timeline) { SetTimelineClockOut(timeline, on); });
    WriteSetting(midi, kSyncSection, kClockOutKey, on ? u"1" : u"0");
}

void SetNotesOut(MidiPart& midi, bool on) {
    midi.midiOut.notesOut = on;
    EngineOf(midi).EditTimeline([on](StepTimeline& timeline) { SetTimelineNotesOut(timeline, on); });
    WriteSetting(midi, kSyncSection, kNotesOutKey, on ? u"1" : u"0");
}

bool SetInstrumentNote(MidiPart& midi, int instrument, int note) {
    // The timeline judges the numbers first. A refusal returns before the instrument indexes
    // noteMap and before the note is narrowed to a byte.
    const bool taken = EngineOf(midi).EditTimeline(
        [instrument, note](StepTimeline& timeline) { return SetTimelineNote(timeline, instrument, note); });
    if (!taken) return false;
    midi.midiOut.noteMap[static_cast<std::size_t>(instrument)] = static_cast<uint8_t>(note);
    WriteSetting(midi, kNoteMapSection, NoteKey(instrument), WidenAscii(std::to_string(note)));
    return true;
}

bool MidiOutOnOutputClient(const MidiPart& midi) { return platform::AudioOutputCarriesMidiOut(OutputOf(midi)); }

std::vector<std::u16string> MidiOutDestinations(const MidiPart& midi) {
    std::vector<std::u16string> names;
    const std::vector<std::string> listed = MidiOutOnOutputClient(midi)
                                                ? platform::AudioOutputMidiDestinations(OutputOf(midi))
                                                : platform::ListMidiOutputPorts();
    for (const std::string& name : listed) {
        if (std::optional<std::u16string> wide = Utf8ToUtf16(name)) names.push_back(std::move(*wide));
    }
    return names;
}

bool ChooseMidiOutDestination(MidiPart& midi, std::u16string_view destination) {
    // A port gone since the list was filled is refused before the old connection is undone.
    if (!destination.empty() && !Listed(midi, destination)) return false;
    // A refused connection returns here, before the choice, the file or the lost flag is touched.
    if (!ConnectDestination(midi, destination)) return false;
    if (midi.midiOut.lost && MidiOutOnOutputClient(midi)) {
        // The device that went away may still hold notes of ours.
        EngineOf(midi).EditTimeline([](StepTimeline& timeline) { SendTimelineAllNotesOff(timeline); });
    }
    midi.midiOut.lost = false;
    midi.midiOut.destination = std::u16string(destination);
    WriteSetting(midi, kSyncSection, kOutputDeviceKey, destination);
    // Comes after the new destination is stored, because that decides whether the timer runs or
    // stops.
    WatchDestination(midi);
    ShowMidiOut(midi);
    return true;
}

std::u16string MidiOutLine(const MidiPart& midi) {
    const MidiOutChoice& out = midi.midiOut;
    // A lost destination is named ahead of the route, since on either route nothing reaches it.
    if (out.lost) return kMidiOutGoneText + out.destination;
    // A second machine on the server has a client name of its own.
    if (MidiOutOnOutputClient(midi)) {
        // The fixed name stands in when the port's real name is not valid UTF-8.
        return kMidiOutOnJackText + Utf8ToUtf16(platform::AudioOutputMidiOutName(OutputOf(midi))).value_or(u"midi_out");
    }
    if (out.destination.empty()) return kMidiOutNoDeviceText;
    return kMidiOutSentToText + out.destination;
}

// Each call makes at most one change of state: a connected destination is checked for having gone,
// a lost one for being back. With no destination chosen there is nothing to watch.
void WatchMidiOut(MidiPart& midi) {
    MidiOutChoice& out = midi.midiOut;
    if (out.destination.empty()) return;
    if (!out.lost) {
        // The output's client is judged by the list of destinations, the sender by its own port. A
        // sender that is not open counts as gone too.
        const bool gone = MidiOutOnOutputClient(midi) ? !Listed(midi, out.destination)
                                                      : !midi.midiSender.IsOpen() || midi.midiSender.PortGone();
        if (!gone) return;
        // Notes still sounding get their note-offs where the port takes them yet.
        midi.midiSender.Close();
        // The destination itself is kept, so later ticks know what to look for.
        out.lost = true;
        SetMidiStatus(midi, kMidiOutGoneText + out.destination);
        ShowMidiOut(midi);
        return;
    }
    // While the port is missing or refuses, lost stays set and nothing is reported; the next tick
    // tries again.
    if (!Listed(midi, out.destination) || !ConnectDestination(midi, out.destination)) return;
    if (MidiOutOnOutputClient(midi)) {
        // Follows the connection, so the message has somewhere to go: notes that were sounding
        // when the device went away are ended.
        EngineOf(midi).EditTimeline([](StepTimeline& timeline) { SendTimelineAllNotesOff(timeline); });
    }
    out.lost = false;
    SetMidiStatus(midi, kMidiOutBackText + out.destination);
    ShowMidiOut(midi);
}

void FinishMidiOut(MidiPart& midi, std::chrono::milliseconds limit) {
    // One deadline covers both the wait below and the sender's finish: with 500 ms allowed and 120
    // spent waiting, the sender has 380 left.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    AudioEngine& engine = EngineOf(midi);
    // The edit stops the run, marks the outstanding note-offs as due, and reports whether anything
    // is left to send. A start still pending is treated as a run, or it could begin during the
    // wait.
    const bool due = engine.EditTimeline([](StepTimeline& t) {
        // A run under another's clock or transport is theirs to stop; its notes are ours.
        if (t.source == StepSource::internalTempo && (t.running || t.pending == StepTimeline::Pending::startRun)) {
            StopTimeline(t);
        }
        if (t.midiOut.offCount > 0) t.midiOut.offsDue = true;
        return t.midiOut.stopDue || t.midiOut.offCount > 0 || t.midiOut.allNotesOffDue;
    });
    // With no open way out, waiting for another span would only delay the end.
    const bool goes = MidiOutOnOutputClient(midi) || (midi.midiSender.IsOpen() && !midi.midiSender.PortGone());
    if (due && goes) {
        // The next span rendered writes them out, or queues them for the sender.
        const uint64_t rendered = engine.RenderedFrameCount();
        // Ends as soon as the count moves; the deadline ends it when the device renders nothing
        // more.
        while (engine.RenderedFrameCount() == rendered && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Called even when nothing was due or the deadline has passed, since the port still has to be
    // closed.
    midi.midiSender.Finish(deadline);
}

// Digits only, so a sign, a space or "12a" is refused. "127" builds up as 1, 12, 127 and passes,
// "128" does not, and "007" reads as 7. At most three digits keep the sum at 999 or less, so it
// cannot overflow.
std::optional<uint8_t> ParseNoteSetting(std::u16string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    if (value > 127) return std::nullopt;
    return static_cast<uint8_t>(value);
}

void RestoreMidiOut(MidiPart& midi) {
    // Starts from the defaults; an entry that is missing or does not parse leaves its default in
    // place.
    MidiOutChoice choice;
    choice.clockOut = ParseSwitch(ReadSetting(kSyncSection, kClockOutKey)).value_or(false);
    choice.notesOut = ParseSwitch(ReadSetting(kSyncSection, kNotesOutKey)).value_or(false);
    choice.destination = ReadSetting(kSyncSection, kOutputDeviceKey).value_or(std::u16string{});
    for (int instrument = 0; instrument < kStepHitLimit; ++instrument) {
        const std::optional<std::u16string> text = ReadSetting(kNoteMapSection, NoteKey(instrument));
        if (!text) continue;
        if (const std::optional<uint8_t> note = ParseNoteSetting(*text)) {
            choice.noteMap[static_cast<std::size_t>(instrument)] = *note;
        }
    }
    // Stored before WatchDestination runs, which reads the destination from here.
    midi.midiOut = choice;
    // Sets the timeline directly instead of through the setters, which would write each value back
    // to the file it came from.
    EngineOf(midi).EditTimeline([&choice](StepTimeline& timeline) {
        SetTimelineClockOut(timeline, choice.clockOut);
        SetTimelineNotesOut(timeline, choice.notesOut);
        for (int i = 0; i < kStepHitLimit; ++i) SetTimelineNote(timeline, i, choice.noteMap[static_cast<std::size_t>(i)]);
    });
    if (choice.destination.empty()) return;
    // The timer is started before the first attempt to connect, so a destination that is missing
    // now is picked up by a later tick.
    WatchDestination(midi);
    if (!Listed(midi, choice.destination) || !ConnectDestination(midi, choice.destination)) {
        // Connected by the watch once it is there.
        midi.midiOut.lost = true;
        SetMidiStatus(midi, u"MIDI out device not connected: " + choice.destination);
    }
}

}  // namespace quillmark
