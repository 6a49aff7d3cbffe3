// The MIDI out choices: what the file keeps of them, what a start reads back (a note map
// entry out of range keeps its default), and that the timeline plays by them.

#include <filesystem>

#include "midi/MidiOut.h"
#include "midi/SettingsFile.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessMidiOutput.h"
#include "tests/midi/MidiFixture.h"
#include "tests/support/Platform.h"

namespace quillmark::midi_test {
namespace {

using quillmark::testing::TempFolder;

// Adds two views of a MIDI out choice to the MIDI fixture: the settings file as it stands on disk
// and the part of the timeline that playing goes by. A setter has to reach both, and a restore has
// to carry the first into the second, so the tests look at each side separately.
class MidiOutSettings : public MidiTest {
protected:
    std::string File() const { return TempFolder::Read(settingsFolder_ / kSettingsFileName); }
    // Returns a copy taken inside EditTimeline, so a value held from before a change doesn't
    // follow it; the tests call this again after each step.
    TimelineMidiOut Timeline() {
        return sound.audioEngine.EditTimeline([](StepTimeline& t) { return t.midiOut; });
    }
};

TEST_F(MidiOutSettings, NoteEntriesAreWholeMidiNotesAndNothingElse) {
    struct Case {
        std::u16string text;
        std::optional<uint8_t> note;
    };
    // Both ends of the range count, 0 and 127, and 128 is the first number refused. A leading zero
    // is still decimal: "036" gives 36, where an octal reading would give 30. Empty text gives no
    // note, which must stay distinct from note 0.
    for (const Case& c : {Case{u"0", 0}, Case{u"127", 127}, Case{u"036", 36}, Case{u"128", std::nullopt},
                          Case{u"-1", std::nullopt}, Case{u"", std::nullopt}, Case{u"3.5", std::nullopt},
                          Case{u" 40", std::nullopt}, Case{u"40x", std::nullopt}, Case{u"1000", std::nullopt}}) {
        EXPECT_EQ(ParseNoteSetting(c.text), c.note) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(MidiOutSettings, TheChoicesAreWrittenAndTheNextStartPlaysByThem) {
    SetClockOut(midi(), true);
    SetNotesOut(midi(), true);
    // Instruments are counted from 0 here and from 1 in the file, so index 11 is written as
    // Instrument12. The two calls after it are refused, one for a note above 127 and one for an
    // index past the last instrument.
    EXPECT_TRUE(SetInstrumentNote(midi(), 11, 35));
    EXPECT_FALSE(SetInstrumentNote(midi(), 11, 128));
    EXPECT_FALSE(SetInstrumentNote(midi(), 12, 35));
    const std::string file = File();
    EXPECT_NE(file.find("ClockOut=1"), std::string::npos) << file;
    EXPECT_NE(file.find("NotesOut=1"), std::string::npos) << file;
    // Still 35 after the refused 128, so a refusal leaves the earlier entry alone.
    EXPECT_NE(file.find("Instrument12=35"), std::string::npos) << file;

    // The timeline belongs to the sequencer, which outlives RenewMidiPart, so it would still hold
    // the values just set. Turning them to something else first means that only RestoreMidiOut
    // reading the file can bring them back.
    sound.audioEngine.EditTimeline([](StepTimeline& t) {
        SetTimelineClockOut(t, false);
        SetTimelineNotesOut(t, false);
        SetTimelineNote(t, 11, 36);
    });
    RenewMidiPart();
    RestoreMidiOut(midi());
    const TimelineMidiOut out = Timeline();
    EXPECT_TRUE(out.clockOut);
    EXPECT_TRUE(out.notesOut);
    EXPECT_EQ(out.noteMap[11], 35);
    // Instrument 1 was never set, so the restore must leave its default in place.
    EXPECT_EQ(out.noteMap[0], kDefaultNoteMap[0]);
    EXPECT_TRUE(midi().midiOut.clockOut);

    // Through the window's notifications, as its check boxes send them.
    HandleMidiNotification(midi(), window_, kMidiClockOutChanged, 0);
    HandleMidiNotification(midi(), window_, kMidiNotesOutChanged, 0);
    EXPECT_FALSE(Timeline().clockOut);
    EXPECT_FALSE(Timeline().notesOut);
    EXPECT_NE(File().find("ClockOut=0"), std::string::npos);
}

TEST_F(MidiOutSettings, EntriesOutOfRangeKeepTheirDefaultsAtStart) {
    // Good entries stand among bad ones, so this also shows that a bad line doesn't end the
    // reading: Instrument3=44 follows two refused notes and still lands at index 2.
    TempFolder::Write(settingsFolder_ / kSettingsFileName,
                      "[Sync]\nClockOut=yes\nNotesOut=1\n[NoteMap]\nInstrument1=128\nInstrument2=-3\n"
                      "Instrument3=44\nInstrument4=drum\nInstrument13=50\n");
    RestoreMidiOut(midi());
    const TimelineMidiOut out = Timeline();
    EXPECT_FALSE(out.clockOut) << "only 0 or 1";
    EXPECT_TRUE(out.notesOut);
    // The whole map is compared, so a bad entry that changed any slot would show, as would the 50
    // of Instrument13 turning up anywhere.
    std::array<uint8_t, kStepHitLimit> want = kDefaultNoteMap;
    want[2] = 44;
    EXPECT_EQ(out.noteMap, want);
}

// An output whose client carries MIDI out, as our JACK client does, with two other
// clients' MIDI inputs on the server.
class MidiOutDestination : public MidiOutSettings {
protected:
    // What the headless server offers is set up before the output is opened, and after the reset,
    // which would otherwise clear it.
    void SetUp() override {
        MidiOutSettings::SetUp();
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioMidiOut(true);
        headless::SetHeadlessAudioMidiDestinations({"synth:in", "probe:midi_in"});
        ASSERT_TRUE(sound.audioEngine.OpenOutput());
    }
    void TearDown() override {
        sound.audioEngine.CloseOutput();
        headless::ResetHeadlessAudio();
        MidiOutSettings::TearDown();
    }
};

TEST_F(MidiOutDestination, TheChosenDestinationIsTheOneConnectedAndTheFileKeepsIt) {
    EXPECT_EQ(MidiOutDestinations(midi()), (std::vector<std::u16string>{u"synth:in", u"probe:midi_in"}));
    ASSERT_TRUE(ChooseMidiOutDestination(midi(), u"probe:midi_in"));
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "probe:midi_in");
    EXPECT_NE(File().find("OutputDevice=probe:midi_in"), std::string::npos) << File();

    // A port not on the server is refused and the old connection and choice hold.
    EXPECT_FALSE(ChooseMidiOutDestination(midi(), u"gone:in"));
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "probe:midi_in");
    // A refusal is checked in all three places that hold the choice: the connection, the MIDI part
    // and the file.
    EXPECT_TRUE(midi().midiOut.destination == u"probe:midi_in");
    EXPECT_EQ(File().find("gone:in"), std::string::npos);

    ASSERT_TRUE(ChooseMidiOutDestination(midi(), u"synth:in"));
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "synth:in") << "one destination at a time";
    // An empty name is a valid choice meaning no destination: it succeeds and disconnects, unlike
    // an unknown name.
    ASSERT_TRUE(ChooseMidiOutDestination(midi(), u""));
    EXPECT_EQ(headless::HeadlessAudioMidiConnection(), "");
}

TEST_F(MidiOutDestination, AStartConnectsTheKeptDestinationOrSaysItIsNotThere) {
    struct Case {
        const char* file;
        const char* connected;
        const char* status;  // empty: the line stays as it was
    };
    for (const Case& c : {Case{"[Sync]\nOutputDevice=synth:in\n", "synth:in", ""},
                          Case{"[Sync]\nOutputDevice=away:in\n", "", "MIDI out device not connected: away:in"},
                          Case{"[Sync]\nClockOut=1\n", "", ""}}) {
        SCOPED_TRACE(c.file);
        // The output stays open through all the cases and its connection doesn't go with the MIDI
        // part. Without this, the second and third cases would still find "synth:in" connected
        // from the first.
        ASSERT_TRUE(platform::ConnectAudioOutputMidi(sound.audioEngine.OutputDevice(), ""));
        RenewMidiPart();
        TempFolder::Write(settingsFolder_ / kSettingsFileName, c.file);
        // Taken after the renewal, since the status text belongs to the new MIDI part.
        const std::string before = Status();
        RestoreMidiOut(midi());
        EXPECT_EQ(headless::HeadlessAudioMidiConnection(), c.connected);
        EXPECT_EQ(Status(), *c.status != '\0' ? std::string(c.status) : before);
    }
}

// The MIDI OUT line names the port the messages leave by: our client's own, as the server
// named the client (a second machine's is "Percussomatic-01"), or the system's port chosen
// where the output carries no MIDI out (winmm's, ALSA's).
TEST_F(MidiOutSettings, TheMidiOutLineNamesTheClientAndPortTheMessagesLeaveBy) {
    struct Case {
        int othersOpen;  // clients of our name on the server before this machine's output
        bool carriesMidiOut;
        std::u16string chosen;
        std::u16string line;
    };
    // Clients opened earlier take the names first: with two others holding the plain name and
    // "-01", ours becomes "-02". The last two rows also have another client open, yet no client
    // name appears in their line, because the output carries no MIDI out.
    const Case cases[] = {
        {0, true, u"", u"Sent through the JACK port Percussomatic:midi_out"},
        {1, true, u"", u"Sent through the JACK port Percussomatic-01:midi_out"},
        {2, true, u"", u"Sent through the JACK port Percussomatic-02:midi_out"},
        {1, false, u"", u"No MIDI OUT device chosen"},
        {1, false, u"winmm: Microsoft GS Wavetable Synth", u"Sent to winmm: Microsoft GS Wavetable Synth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.othersOpen);
        SCOPED_TRACE(c.carriesMidiOut);
        headless::ResetHeadlessAudio();
        headless::SetHeadlessMidiOutputPorts({"winmm: Microsoft GS Wavetable Synth"});
        headless::SetHeadlessAudioMidiOut(c.carriesMidiOut);
        std::vector<platform::AudioOutputHandle> others;
        const auto fill = [](void*, const platform::AudioPeriod&) {};
        // These must be open before the engine's own output, or it would get the plain name in
        // every row. They only occupy names, so their fill callback does nothing.
        for (int i = 0; i < c.othersOpen; ++i) others.push_back(platform::OpenAudioOutput({}, fill, nullptr).device);
        ASSERT_TRUE(sound.audioEngine.OpenOutput());
        if (!c.chosen.empty()) {
            ASSERT_TRUE(ChooseMidiOutDestination(midi(), c.chosen));
        }
        EXPECT_TRUE(MidiOutLine(midi()) == c.line) << std::string(c.line.begin(), c.line.end());
        // One MIDI part serves every row, so a choice left standing would carry over into the
        // next.
        ASSERT_TRUE(ChooseMidiOutDestination(midi(), u""));
        sound.audioEngine.CloseOutput();
        for (const platform::AudioOutputHandle other : others) platform::CloseAudioOutput(other);
    }
    // The base TearDown doesn't reset the headless audio, so this test leaves it clean itself.
    headless::ResetHeadlessAudio();
    headless::ResetHeadlessMidiOutput();
}

TEST_F(MidiOutSettings, WithoutAnOutputCarryingMidiOutThereIsNowhereToChoose) {
    headless::ResetHeadlessAudio();
    // The server lists a destination, but MIDI out isn't switched on after the reset, so the list
    // must come back empty and the name be refused.
    headless::SetHeadlessAudioMidiDestinations({"synth:in"});
    ASSERT_TRUE(sound.audioEngine.OpenOutput());
    EXPECT_TRUE(MidiOutDestinations(midi()).empty());
    EXPECT_FALSE(ChooseMidiOutDestination(midi(), u"synth:in"));
    // With no entry written, a later start has no destination to look for and nothing to report as
    // not connected.
    EXPECT_EQ(File().find("OutputDevice"), std::string::npos);
    sound.audioEngine.CloseOutput();
    headless::ResetHeadlessAudio();
}

}  // namespace
}  // namespace quillmark::midi_test
