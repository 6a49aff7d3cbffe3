// The instruments' own outputs on the MIDI floor: the choice (also by the device window's
// notification) turning the output's ports on and off, kept in the settings file and read
// back at the next start, a failed write or refused ports said on the status line.

#include <string>
#include <vector>

#include "midi/InstrumentOutputs.h"
#include "midi/SettingsFile.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/midi/MidiFixture.h"

namespace quillmark::midi_test {
namespace {

using quillmark::testing::TempFolder;

// Each test gets an open output that can register one mono port per instrument, with none
// registered yet. The headless settings are made after the reset, which would undo them, and
// before the output opens. The engine belongs to the fixture and not to the MIDI part, so TearDown
// closes it before the base class takes the rest down.
class InstrumentOutputsSettings : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioSharesTransport(true);
        headless::SetHeadlessAudioMonoOutputs(true);
        ASSERT_TRUE(sound.audioEngine.OpenOutput());
    }
    void TearDown() override {
        sound.audioEngine.CloseOutput();
        headless::ResetHeadlessAudio();
        MidiTest::TearDown();
    }
    std::string File() const { return TempFolder::Read(settingsFolder_ / kSettingsFileName); }
    static std::size_t Ports() { return headless::HeadlessAudioMonoOutputNames().size(); }
    // The next start: a fresh MIDI part and output, the outputs' wish gone with the old run.
    void Restart() {
        // The engine lives on through the restart, so its setting is cleared by hand. With no port
        // left at the end, ports seen afterwards must come from RestoreInstrumentOutputs reading
        // the file.
        sound.audioEngine.SetInstrumentOutputs(false);
        RenewMidiPart();
        sound.audioEngine.CloseOutput();
        ASSERT_TRUE(sound.audioEngine.OpenOutput());
        ASSERT_EQ(Ports(), 0u);
    }
};

TEST_F(InstrumentOutputsSettings, TheChoiceMakesThePortsIsWrittenAndComesBackAtTheNextStart) {
    // Takes the way of the device window, so the notification, the ports and the file are checked
    // in one go.
    HandleMidiNotification(midi(), window_, kMidiInstrumentOutputsChanged, 1);
    EXPECT_EQ(Ports(), static_cast<std::size_t>(kInstrumentCount));
    EXPECT_TRUE(InstrumentOutputsWanted(midi()));
    EXPECT_NE(File().find("[Output]\nInstrumentOutputs=1\n"), std::string::npos) << File();

    Restart();
    RestoreInstrumentOutputs(midi());
    EXPECT_EQ(Ports(), static_cast<std::size_t>(kInstrumentCount));
    EXPECT_TRUE(InstrumentOutputsWanted(midi()));

    HandleMidiNotification(midi(), window_, kMidiInstrumentOutputsChanged, 0);
    EXPECT_EQ(Ports(), 0u);
    EXPECT_NE(File().find("InstrumentOutputs=0"), std::string::npos) << File();
    Restart();
    RestoreInstrumentOutputs(midi());
    EXPECT_EQ(Ports(), 0u);
    EXPECT_FALSE(InstrumentOutputsWanted(midi()));
}

TEST_F(InstrumentOutputsSettings, OnlyAOneInTheFileTurnsThemOnAndReadingWritesNothing) {
    struct Case {
        const char* file;
        bool on;
    };
    // Section and key are matched without regard to case, but the value has to be 1: "yes" and 2
    // leave the outputs off, and so does the right key under [Sync].
    for (const Case& c : {Case{"[Output]\nInstrumentOutputs=1\n", true}, Case{"[output]\ninstrumentoutputs=1\n", true},
                          Case{"[Output]\nInstrumentOutputs=0\n", false}, Case{"[Output]\nInstrumentOutputs=yes\n", false},
                          Case{"[Output]\nInstrumentOutputs=2\n", false}, Case{"[Sync]\nInstrumentOutputs=1\n", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.file);
        // Takes away the ports of the case before, which would otherwise still count for a case
        // that expects none.
        Restart();
        TempFolder::Write(settingsFolder_ / kSettingsFileName, c.file);
        RestoreInstrumentOutputs(midi());
        EXPECT_EQ(Ports(), c.on ? static_cast<std::size_t>(kInstrumentCount) : 0u);
        // The text must come back unchanged, even the lower-case spelling; restoring must not save
        // the choice again.
        EXPECT_EQ(File(), c.file);
    }
}

TEST_F(InstrumentOutputsSettings, AFailedWriteAndRefusedPortsAreSaidOnTheStatusLine) {
    const std::string blocker = settingsFolder_ / "blocker";
    // A plain file stands where the config folder should be and the program directory does not
    // exist, so neither place can take the settings file.
    TempFolder::Write(blocker, "a file where the config folder would go");
    platform::SetProgramDirectoryOverride(settingsFolder_ / "no-such-bin");
    platform::SetUserConfigDirectoryOverride(blocker);
    // The result tells whether the ports could be had, not whether the choice was saved: true here
    // in spite of the failed write.
    EXPECT_TRUE(ChooseInstrumentOutputs(midi(), true));
    EXPECT_EQ(Status().rfind("Settings not saved: ", 0), 0u) << Status();
    EXPECT_EQ(Ports(), static_cast<std::size_t>(kInstrumentCount)) << "on for this run all the same";

    // A JACK client whose server will not register the ports.
    platform::SetProgramDirectoryOverride(settingsFolder_.Path());
    // Turned off and closed first, so that the next choice meets a new output, opened after the
    // refusal was set.
    ChooseInstrumentOutputs(midi(), false);
    sound.audioEngine.CloseOutput();
    headless::SetHeadlessAudioMonoOutputs(false);
    ASSERT_TRUE(sound.audioEngine.OpenOutput());
    // The ports are refused but the write succeeds, since the program directory is valid again:
    // the reverse of the case above.
    EXPECT_FALSE(ChooseInstrumentOutputs(midi(), true));
    EXPECT_EQ(Status(), "Instrument outputs not made: the sound server refused their ports");
    EXPECT_NE(File().find("InstrumentOutputs=1"), std::string::npos) << "the wish is kept for the next output";
}

}  // namespace
}  // namespace quillmark::midi_test
