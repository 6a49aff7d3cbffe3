// The settings file behind the profiles: where it lives, what a connection, a learnt
// mapping and CLEAR MAPPINGS leave in it, what the next start reads back, and a write that
// fails said in the status line.

#include <filesystem>

#include "midi/SettingsFile.h"
#include "tests/midi/MidiFixture.h"
#include "tests/support/Platform.h"

namespace quillmark::midi_test {
namespace {

using quillmark::testing::TempFolder;

// Fixture for tests that check the settings file from both sides: its text after a connection or a
// learnt mapping, and what is read back from text written by hand. The file lies in the base
// fixture's folder, so it outlasts Restart, which renews only what is in memory.
class SettingsFile : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        PlugIn();
    }
    // Port 1 has brackets and a line break in its name, which the file format cannot carry as they
    // are in a section line. Port 2 differs from port 0 in case only.
    static void PlugIn() {
        headless::SetHeadlessMidiPorts({{0, "JACK: pad:out"}, {1, "JACK: keys [2]\r\n:out"}, {2, "JACK: PAD:OUT"}});
    }
    // The start of a fresh run: nothing in memory, only what the file holds.
    void Restart() {
        // The ports are plugged in again after the renewal, so that restoring has devices to
        // search.
        RenewMidiPart();
        PlugIn();
    }
    void Connect(uint32_t id) {
        ASSERT_TRUE(OpenMidiInput(midi(), id));
        OnMidiConnectionChanged(midi(), window_, false);
        OnMidiConnectionChanged(midi(), window_, true);
    }
    // The raw text, so that comparisons also cover section order, line ends and anything left
    // over.
    std::string File() const { return TempFolder::Read(settingsFolder_ / kSettingsFileName); }
};

TEST_F(SettingsFile, LearntMappingsAndTheDeviceComeBackAtTheNextStart) {
    Connect(0);
    Learn("rotary_002", 0, 7);
    Learn("sw_007", 15, 127);
    // Connecting writes the device name under GENERAL; each learnt mapping adds a line to the
    // device's own section.
    EXPECT_EQ(File(), "[GENERAL]\nLastMidiDevice=JACK: pad:out\n[DEVICE:JACK: pad:out]\nrotary_002=0,7\nsw_007=15,127\n");

    Restart();
    // Restoring opens the port; the profile arrives with the notification sent after it.
    RestoreLastMidiDevice(midi());
    ASSERT_TRUE(midi().midiPort.open);
    OnMidiConnectionChanged(midi(), window_, true);
    EXPECT_EQ(Status(), "Profile loaded: 2 mapping(s)");
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_002", 0, 7}, {"sw_007", 15, 127}}));

    Connect(2);  // the same name in other case: one profile
    EXPECT_EQ(midi().midiMappings.size(), 2u);
    // Port 2 found the section written for port 0, and clearing writes it back under port 2's
    // spelling without its mappings.
    OnClearMappings(midi());
    EXPECT_NE(File().find("[DEVICE:JACK: PAD:OUT]\n"), std::string::npos);
    EXPECT_EQ(File().find("rotary_002"), std::string::npos) << "the section is emptied, not removed";
    EXPECT_EQ(File().find("[DEVICE:JACK: pad:out]"), std::string::npos) << "one section, not two copies";
}

TEST_F(SettingsFile, ANameWithBracketsOrLineBreaksGetsAnUnderscoredSectionAndStillReconnects) {
    Connect(1);
    Learn("rotary_001", 2, 3);
    // The two places store the name differently. The value keeps its brackets and only CR and LF
    // turn into underscores; the section name replaces the brackets as well, so "[2]" plus the
    // line break becomes "_2___".
    EXPECT_EQ(File(), "[GENERAL]\nLastMidiDevice=JACK: keys [2]__:out\n[DEVICE:JACK: keys _2___:out]\nrotary_001=2,3\n");
    Restart();
    RestoreLastMidiDevice(midi());
    EXPECT_EQ(midi().midiPort.deviceId, 1);
}

TEST_F(SettingsFile, EveryDeviceNameKeepsItsMappingsAcrossARestart) {
    struct Case {
        std::string name;
        std::u16string section;
        bool restored;  // a name of blanks only is remembered as nothing
    };
    // In a section name blanks at the end become underscores, one for each, while those at the
    // front stay: " X " gives " X_". The NUL case needs its explicit length, or the string would
    // end at X.
    const Case cases[] = {
        {" X ", u"DEVICE: X_", true},
        {"X ", u"DEVICE:X_", true},
        {" X", u"DEVICE: X", true},
        {"\tX \t", u"DEVICE:\tX__", true},
        {"  ", u"DEVICE:__", false},
        {std::string("X\0Y ", 4), u"DEVICE:X_Y_", true},
        // Names the store always kept map as they did.
        {"JACK: pad:out", u"DEVICE:JACK: pad:out", true},
        {"a [b] c", u"DEVICE:a _b_ c", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name));
        // Without this, a mapping left by the case before could pass for one saved in this round.
        std::filesystem::remove(settingsFolder_ / kSettingsFileName);
        headless::SetHeadlessMidiPorts({{4, c.name}});
        Connect(4);
        Learn("rotary_002", 0, 7);
        EXPECT_EQ(ProfileSectionName(midi()), c.section);
        // The status line counts channels from 1, so stored channel 0 is shown as CH 1.
        EXPECT_EQ(Status(), "Mapped rotary_002 to CC 7 / CH 1") << "nothing refused by the store";

        // Restart would plug in the fixture's three ports, so the steps are done here with the
        // case's own device.
        RenewMidiPart();
        headless::SetHeadlessMidiPorts({{4, c.name}});
        if (c.restored) {
            RestoreLastMidiDevice(midi());
            ASSERT_TRUE(midi().midiPort.open);
            OnMidiConnectionChanged(midi(), window_, true);
        } else {
            // The remembered name is trimmed to nothing, so there is no device to reopen.
            // Connecting by hand shows that the profile itself was kept.
            Connect(4);
        }
        EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_002", 0, 7}}));
        CloseMidiInput(midi());
    }
}

TEST_F(SettingsFile, AFileSavedWithAByteOrderMarkStillNamesTheDeviceAndItsMappings) {
    // If the mark were taken as part of the first line, [GENERAL] would not be recognised and the
    // remembered device would be lost. The old map file, in contrast, is refused when it starts
    // with one.
    TempFolder::Write(settingsFolder_ / kSettingsFileName,
                      "\xEF\xBB\xBF[GENERAL]\r\nLastMidiDevice=JACK: pad:out\r\n[DEVICE:JACK: pad:out]\r\nrotary_002=0,7\r\n");
    RestoreLastMidiDevice(midi());
    ASSERT_EQ(midi().midiPort.deviceId, 0);
    OnMidiConnectionChanged(midi(), window_, true);
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_002", 0, 7}}));
}

TEST_F(SettingsFile, TheRememberedDeviceIsFoundWithASCIICaseIgnoredAndNothingElse) {
    struct Case {
        std::string saved;
        std::vector<platform::MidiInputInfo> ports;
        std::optional<int32_t> opens;
    };
    // The whole name must match, so a longer or shorter one fails, and the first match in list
    // order wins: port 1 opens although port 2 is spelled closer to the saved name. Upper and
    // lower case letters differ by 0x20, but so do pairs such as '@' and '`', which must not be
    // taken as equal.
    const Case cases[] = {
        {"JACK: pad:out", {{0, "JACK: pad:out"}}, 0},
        {"jack: PAD:OUT", {{0, "JACK: pad:out"}}, 0},
        {"JACK: Pad:Out", {{0, "JACK: pad:outer"}, {1, "JACK: PAD:OUT"}, {2, "JACK: pad:out"}}, 1},
        {"X", {{3, " x "}}, 3},                       // the listed name as it was stored
        {"JACK: pad:ou", {{0, "JACK: pad:out"}}, std::nullopt},
        {"JACK: pad:out", {{0, "JACK: pad:ou"}}, std::nullopt},
        {"JACK: pad[out", {{0, "JACK: pad{out"}}, std::nullopt},  // '[' and '{' differ by 0x20 too
        {"JACK: pad@out", {{0, "JACK: pad`out"}}, std::nullopt},
        {"JACK: pad_out", {{0, "JACK: pad\x7fout"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        CloseMidiInput(midi());
        headless::SetHeadlessMidiPorts(c.ports);
        TempFolder::Write(settingsFolder_ / kSettingsFileName, "[GENERAL]\nLastMidiDevice=" + c.saved + "\n");
        // Cleared so that a message from the round before cannot satisfy the check below.
        midi().midiPort.statusText.clear();
        RestoreLastMidiDevice(midi());
        if (c.opens) {
            EXPECT_EQ(midi().midiPort.deviceId, *c.opens);
        } else {
            EXPECT_FALSE(midi().midiPort.open);
            EXPECT_EQ(Status(), "Saved MIDI device not connected: " + c.saved);
        }
    }
}

// Unlike a section name, the stored name loses blanks at both ends and keeps its brackets; blanks
// inside stay. A NUL at the end counts as a character and not as a blank, so "X" plus NUL becomes
// "X_".
TEST(StoredDeviceName, LineBreaksAndNulBecomeUnderscoresAndBlanksAtTheEndsGo) {
    const struct {
        std::u16string name, stored;
    } cases[] = {
        {u"JACK: pad:out", u"JACK: pad:out"}, {u" X ", u"X"},         {u"\tX\t", u"X"},
        {u"  X  Y  ", u"X  Y"},              {u"   ", u""},           {u"", u""},
        {u"a\r\nb", u"a__b"},               {std::u16string(u"X\0", 2), u"X_"}, {u" [x] ", u"[x]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoredDeviceName(c.name), c.stored) << ::testing::PrintToString(c.name);
    }
}

// The section is found although its case differs from the port's name. Values may have a blank in
// front, a plus sign, or text after the second number, but "4 ,5" is dropped for the blank before
// its comma, which the old map file's reader accepts. Targets with bytes outside ASCII are
// dropped, even in valid UTF-8.
TEST_F(SettingsFile, ValuesOutOfRangeOrUnreadableAreDroppedOnLoading) {
    TempFolder::Write(settingsFolder_ / kSettingsFileName,
                      "[device:jack: PAD:out]\r\nrotary_001=0,7\r\nsw_007=16,1\r\nsw_008=0,128\r\nsw_009=-1,5\r\n"
                      "sw_010=1\r\nsw_011= 3,4 trailing\r\nsw_012=4 ,5\r\nSW_013=99999999999,1\r\n\xC3\x28=1,1\r\n"
                      "sw_01\xC3\xA9=1,1\r\nsw_014=+5,+6\r\n");
    Connect(0);
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_001", 0, 7}, {"sw_011", 3, 4}, {"sw_014", 5, 6}}));
}

TEST_F(SettingsFile, AMissingSavedDeviceIsNamedInTheStatusLine) {
    TempFolder::Write(settingsFolder_ / kSettingsFileName, "[GENERAL]\nLastMidiDevice=Gone Pad\n");
    RestoreLastMidiDevice(midi());
    EXPECT_FALSE(midi().midiPort.open);
    EXPECT_EQ(Status(), "Saved MIDI device not connected: Gone Pad");

    headless::SetHeadlessMidiPorts({});
    std::filesystem::remove(settingsFolder_ / kSettingsFileName);
    // A text put there beforehand shows that restoring leaves the status line alone, not merely
    // that it ends up empty.
    midi().midiPort.statusText = u"untouched";
    RestoreLastMidiDevice(midi());
    EXPECT_EQ(Status(), "untouched") << "no file: nothing to restore, nothing said";
}

TEST_F(SettingsFile, TheProgramFolderIsUsedWhenWritableOrHoldingTheFileElseTheUserConfigFolder) {
    const std::string config = settingsFolder_ / "config";
    EXPECT_EQ(SettingsFolder(), settingsFolder_.Path());

    const std::string installed = settingsFolder_ / "no-such-bin";
    // This folder does not exist, so it can neither be written nor hold the file, and the choice
    // falls to the user's config folder.
    platform::SetProgramDirectoryOverride(installed);
    EXPECT_EQ(SettingsFilePath(), config + testing::kPathSeparator + "percussomatic" + testing::kPathSeparator +
                                      "Percussomatic.ini");
    EXPECT_FALSE(std::filesystem::exists(config)) << "made on the first write only";
    // Connecting stores the device name, which is the first write and creates the folders.
    Connect(0);
    EXPECT_EQ(TempFolder::Read(config + "/percussomatic/Percussomatic.ini"), "[GENERAL]\nLastMidiDevice=JACK: pad:out\n");

    // The choice is made afresh at each call: as soon as the folder exists it is taken, although a
    // settings file already lies in the config folder.
    std::filesystem::create_directory(installed);
    EXPECT_EQ(SettingsFolder(), installed) << "once it can be written, the program's folder wins";
}

TEST_F(SettingsFile, AFailedWriteIsSaidAndTheMappingsStayForTheRun) {
    // A plain file stands where the config folder should be, so no folder can be made below it;
    // with the program folder missing too, there is nowhere left to write.
    const std::string blocker = settingsFolder_ / "blocker";
    TempFolder::Write(blocker, "a file where the config folder would go");
    platform::SetProgramDirectoryOverride(settingsFolder_ / "no-such-bin");
    platform::SetUserConfigDirectoryOverride(blocker);

    Connect(0);
    EXPECT_EQ(Status(), "Settings not saved: cannot create the folder " + blocker + testing::kPathSeparator + "percussomatic");
    OnLearnPressed(midi());
    const Point p = Centre("rotary_002");
    ASSERT_TRUE(LearnClick(midi(), window_, p.x, p.y));
    // The first controller message after the click becomes the mapping: channel 0, controller 7.
    ControlChange(0, 7, 0);
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_002", 0, 7}}));
    // Searching backwards from position 0 tests for the start of the text only, as the reason
    // after it may vary.
    EXPECT_EQ(Status().rfind("Settings not saved: ", 0), 0u) << Status();
    // The same controller now moves its control: 127 is the top of the range, so the target comes
    // out at about 1.
    ControlChange(0, 7, 127);
    EXPECT_GE(panel.controlTargets[static_cast<std::size_t>(Row("rotary_002"))], 0.99) << "the mapping works meanwhile";
}

}  // namespace
}  // namespace quillmark::midi_test
