// The connected device's profile, the connection notification, and the import of the older
// map file.

#include "midi/LegacyMap.h"
#include "platform/headless/HeadlessDirectories.h"
#include "tests/files/TempFolder.h"
#include "tests/midi/MidiFixture.h"

namespace quillmark::midi_test {
namespace {

using testing::TempFolder;

// Fixture for the profile tests: two headless input ports, and a folder of its own that holds both
// the settings and the old map file. The tests drive the code through Connect and Learn, then look
// at the mappings and the status line that come out.
class Profiles : public MidiTest {
protected:
    // The base fixture is set up first, so that this folder and these two ports are the ones left
    // in force.
    void SetUp() override {
        MidiTest::SetUp();
        platform::SetProgramDirectoryOverride(folder.Path());
        headless::SetHeadlessMidiPorts({{0, "JACK: pad:out"}, {1, "JACK: keys [2]:out"}});
    }
    void TearDown() override {
        platform::SetProgramDirectoryOverride("");
        MidiTest::TearDown();
    }
    // Opens a port and sends the notifications by hand. The false one empties the mappings and the
    // remembered device name, so what is there after the true one was loaded for this port. A
    // failed ASSERT_TRUE leaves only this helper, and the test goes on.
    void Connect(uint32_t id) {
        ASSERT_TRUE(OpenMidiInput(midi(), id));
        OnMidiConnectionChanged(midi(), window_, false);
        OnMidiConnectionChanged(midi(), window_, true);
    }
    void WriteLegacyMap(const std::string& text) { TempFolder::Write(folder / kLegacyMapFileName, text); }

    TempFolder folder;
};

TEST_F(Profiles, EachDeviceKeepsItsOwnMappings) {
    Connect(0);
    EXPECT_EQ(Status(), "Connected - no profile found. Press LEARN.");
    // Learnt on channel 0, controller 7, while port 0 is connected, so it belongs to that device's
    // profile alone.
    Learn("rotary_001", 0, 7);
    Connect(1);
    EXPECT_TRUE(midi().midiMappings.empty()) << "switching empties the mappings first";
    EXPECT_EQ(ProfileSectionName(midi()), u"DEVICE:JACK: keys _2_:out");
    Connect(0);
    EXPECT_EQ(Status(), "Profile loaded: 1 mapping(s)");
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_001", 0, 7}}));

    OnMidiConnectionChanged(midi(), window_, false);
    EXPECT_EQ(Status(), "No MIDI device connected");
    EXPECT_TRUE(midi().midiMappings.empty());
    EXPECT_TRUE(midi().lastDeviceName.empty());
    // The device name is empty by now, so the clearing finds no profile to empty; the single
    // mapping that comes back below proves that port 0's survived.
    OnClearMappings(midi());  // nothing connected: nothing stored
    Connect(0);
    EXPECT_EQ(midi().midiMappings.size(), 1u);
}

TEST_F(Profiles, AConnectionChangeResetsTheClockMeasurement) {
    Clock();
    // One interval of 20 ms is enough for a tempo; at MIDI's 24 clocks a beat that spacing is 125
    // BPM. The assertion makes sure the connection has something to reset.
    Advance(0.02);
    Clock();
    ASSERT_GT(midi().midiClock.midiBpm, 0.0);
    Connect(0);
    EXPECT_EQ(midi().midiClock.midiBpm, 0.0);
    EXPECT_FALSE(midi().midiClock.clockSeen);
    EXPECT_EQ(midi().midiClock.lastClockTime, 0);
}

TEST_F(Profiles, TheOldMapFileIsImportedOnceWhileTheDeviceHasNoProfile) {
    // Each row is target, channel, controller, all counted from 0, so 15 and 127 are the highest
    // values a row may hold.
    WriteLegacyMap("QUILLMARK_MIDI_MAP_V1\nrotary_001,0,7\nSW_007,15,127\n");
    Connect(0);
    EXPECT_EQ(Status(), "Profile loaded: 2 mapping(s)");
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_001", 0, 7}, {"SW_007", 15, 127}}));
    EXPECT_TRUE(std::filesystem::exists(folder / kLegacyMapFileName)) << "the old file stays";

    // Clearing leaves the device with an empty profile, which still counts as one. If it counted
    // as none, the next connection would import the file again.
    OnClearMappings(midi());
    Connect(0);
    EXPECT_TRUE(midi().midiMappings.empty()) << "cleared mappings do not come back from the old file";
    Connect(1);
    EXPECT_EQ(midi().midiMappings.size(), 2u) << "another device without a profile imports it";
}

TEST_F(Profiles, AnOldMapFileWithAnotherFirstLineIsNotImported) {
    // The first line has to match byte for byte: another version, a blank at the end, lower case
    // and an empty line all fail.
    for (const char* header : {"QUILLMARK_MIDI_MAP_V2", "QUILLMARK_MIDI_MAP_V1 ", "quillmark_midi_map_v1", ""}) {
        WriteLegacyMap(std::string(header) + "\nrotary_001,0,7\n");
        Connect(0);
        EXPECT_TRUE(midi().midiMappings.empty()) << header;
    }
}

TEST(LegacyMap, BadLinesAreSkippedOneByOne) {
    const std::string longLine(1u << 20, 'x');
    // A bad line costs only itself, so good lines stand before, between and after the bad ones.
    // The header's CR LF is accepted too.
    const std::string text = std::string("QUILLMARK_MIDI_MAP_V1\r\n") +
                             "rotary_001,0,7\r\n"          // kept, CR LF ends
                             "rotary_002, +1 ,  8 trailing\n"  // blanks, sign, stops at a non-digit
                             "sw_007,-1,5\n"               // negative channel
                             "sw_008,16,5\n"               // channel out of range
                             "sw_009,0,128\n"              // controller out of range
                             "sw_010,0,99999999999\n"      // beyond the integer range
                             "sw_011,0\n"                  // a field missing
                             "sw_012,,5\n"                 // no number
                             "sw_013,x,5\n"
                             ",0,5\n"                      // no target
                             + longLine + ",0,1\n" +         // a 1 MiB target
                             "sw_14,0,2\n"                 // a NUL byte goes in below
                             "sw_\xC3\x28,0,3\n"           // invalid UTF-8
                             "slider_001,3,4,5\n"          // the third field is the rest: 4 then stop
                             "\n"
                             "sw_016,15,127";             // no line end at the end
    // The NUL goes in afterwards because appending a literal stops at its first NUL, which would
    // cut off the rest of that line. Inserted two characters in, it turns sw_14 into sw, NUL, _14.
    std::string withNul = text;
    const std::size_t at = withNul.find("sw_14");
    ASSERT_NE(at, std::string::npos);
    withNul.insert(at + 2, 1, '\0');
    const std::optional<std::vector<MidiMapping>> parsed = ParseLegacyMap(withNul);
    ASSERT_TRUE(parsed.has_value());
    // Four lines survive. The second gives 1 and 8, since blanks around a number and a plus sign
    // are allowed and reading stops at the first non-digit; the slider's third field is "4,5",
    // which reads as 4.
    EXPECT_EQ(*parsed, (std::vector<MidiMapping>{
                           {"rotary_001", 0, 7}, {"rotary_002", 1, 8}, {"slider_001", 3, 4}, {"sw_016", 15, 127}}));
}

// No value means the file is not a map at all, while an empty list means a valid map without rows.
// The header alone, even without a line end, gives the empty list; a byte order mark before it
// gives no value.
TEST(LegacyMap, OnlyTheExactHeaderOpensTheFile) {
    EXPECT_FALSE(ParseLegacyMap("").has_value());
    EXPECT_FALSE(ParseLegacyMap("QUILLMARK_MIDI_MAP_V").has_value());
    EXPECT_FALSE(ParseLegacyMap("\xEF\xBB\xBFQUILLMARK_MIDI_MAP_V1\n").has_value());
    EXPECT_EQ(ParseLegacyMap("QUILLMARK_MIDI_MAP_V1"), std::vector<MidiMapping>{});
}

}  // namespace
}  // namespace quillmark::midi_test
