// The settings store: sections and keys found without regard to case, the first copy
// winning; key order kept; a section replaced whole; every line the reader cannot use
// written back untouched; damaged files read as far as they are sound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ProfileStrings.h"
#include "tests/files/TempFolder.h"

namespace quillmark::testing {
namespace {

using platform::ProfileEntry;
using platform::ReadProfileKeys;
using platform::ReadProfileString;
using platform::WriteProfileSection;
using platform::WriteProfileString;

// Runs the settings reader and writer against a real file in a temporary folder, so parsing,
// rewriting and file errors are tested together. A test puts exact bytes in the file, calls the
// platform functions on its path, then checks two views: the decoded values or keys, and the raw
// bytes left on disk. The raw view shows line ends, spelling and unusable lines, which the decoded
// view hides. Each test gets a fresh fixture and folder, so no settings carry over between tests.
class ProfileStrings : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in declaration
    // order.
    const std::string path = folder / "Percussomatic.ini";
    // Replaces the whole file in binary mode, so CR LF, NUL and invalid UTF-8 reach the disk
    // exactly as given.
    void Given(const std::string& bytes) { TempFolder::Write(path, bytes); }
    std::string File() const { return TempFolder::Read(path); }
    std::u16string Value(std::u16string_view section, std::u16string_view key) const {
        return ReadProfileString(path, section, key).value_or(u"<none>");
    }
};

// Windows editors save the file with a byte-order mark in front.
TEST_F(ProfileStrings, AByteOrderMarkInFrontIsSkippedAndKept) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        std::string file;
        std::u16string device;  // "LastMidiDevice" as read
    };
    const Case cases[] = {
        {mark + "[GENERAL]\r\nLastMidiDevice=Pad\r\n", u"Pad"},
        {mark + "[GENERAL]\nLastMidiDevice=Pad", u"Pad"},
        {mark + "  [GENERAL]\nLastMidiDevice=Pad\n", u"Pad"},
        {mark + mark + "[GENERAL]\nLastMidiDevice=Pad\n", u"<none>"},  // a second mark is text
        {mark, u"<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.file));
        Given(c.file);
        EXPECT_EQ(Value(u"GENERAL", u"LastMidiDevice"), c.device);
        ASSERT_EQ(WriteProfileString(path, u"DEVICE:Pad", u"rotary_001", u"0,7").status, platform::FileStatus::ok);
        // With start position 0, rfind can match only at the very front, so 0 means the old bytes
        // are an untouched prefix; otherwise it gives npos.
        EXPECT_EQ(File().rfind(c.file, 0), 0u) << "the file, mark and all, stays in front";
        // The second case has no final line end. A header appended straight after it would turn
        // the value into "Pad[DEVICE:Pad]".
        EXPECT_EQ(Value(u"GENERAL", u"LastMidiDevice"), c.device);
        EXPECT_EQ(Value(u"DEVICE:Pad", u"rotary_001"), u"0,7");
    }
    Given(mark + "[GENERAL]\r\nLastMidiDevice=Pad\r\n");
    const std::vector<ProfileEntry> entries{{u"LastMidiDevice", u"Keys"}};
    ASSERT_EQ(WriteProfileSection(path, u"general", entries).status, platform::FileStatus::ok);
    EXPECT_EQ(File(), mark + "[general]\r\nLastMidiDevice=Keys\r\n") << "a replaced first section keeps the mark";
}

TEST_F(ProfileStrings, SectionsAndKeysMatchWithoutCaseAndTheFirstCopyWins) {
    Given("[General]\nlastmididevice = Pad One \n[DEVICE:pad]\nrotary_001=0,7\nRotary_001=1,1\nsw_007=2,3\n"
          "[general]\nLastMidiDevice=Other\n");
    EXPECT_EQ(Value(u"GENERAL", u"LastMidiDevice"), u"Pad One") << "blanks round the value are not part of it";
    EXPECT_EQ(Value(u"device:PAD", u"ROTARY_001"), u"0,7");
    // The repeated key is listed once, in the spelling of its first copy.
    EXPECT_EQ(ReadProfileKeys(path, u"DEVICE:PAD"), (std::vector<std::u16string>{u"rotary_001", u"sw_007"}));
    // An absent section gives no list at all, unlike a section without keys, which gives an empty
    // one.
    EXPECT_FALSE(ReadProfileKeys(path, u"DEVICE:none").has_value());
    EXPECT_FALSE(ReadProfileString(folder / "missing.ini", u"GENERAL", u"LastMidiDevice").has_value());
}

TEST_F(ProfileStrings, ASectionIsReplacedWholeInItsPlaceAndTheRestStays) {
    Given("; kept comment\n[GENERAL]\nLastMidiDevice=pad\n\n[device:pad]\nold=1,1\nstray line\n\n"
          "[other]\nx=1\n[DEVICE:PAD]\nhidden=2,2\n");
    const std::vector<ProfileEntry> entries{{u"sw_007", u"0,64"}, {u"rotary_001", u"0,7"}};
    ASSERT_EQ(WriteProfileSection(path, u"DEVICE:pad", entries).status, platform::FileStatus::ok);
    // The header takes the caller's spelling and the keys keep the order of entries, unsorted. The
    // old key and the stray line go, the blank line before [other] stays, and the later
    // [DEVICE:PAD] copy is dropped too.
    EXPECT_EQ(File(),
              "; kept comment\n[GENERAL]\nLastMidiDevice=pad\n\n[DEVICE:pad]\nsw_007=0,64\nrotary_001=0,7\n\n"
              "[other]\nx=1\n");
    ASSERT_EQ(WriteProfileSection(path, u"DEVICE:pad", {}).status, platform::FileStatus::ok);
    EXPECT_EQ(ReadProfileKeys(path, u"DEVICE:pad"), std::vector<std::u16string>{}) << "an empty section still exists";
}

TEST_F(ProfileStrings, OneKeyIsSetInPlaceOrAddedAtTheEndOfItsSection) {
    Given("[GENERAL]\r\nLastMidiDevice=old\r\n\r\n[DEVICE:x]\r\na=1,1\r\n");
    ASSERT_EQ(WriteProfileString(path, u"general", u"LASTMIDIDEVICE", u"Ünïcode Pad").status, platform::FileStatus::ok);
    ASSERT_EQ(WriteProfileString(path, u"GENERAL", u"Other", u"1").status, platform::FileStatus::ok);
    ASSERT_EQ(WriteProfileString(path, u"NEW", u"k", u"v").status, platform::FileStatus::ok);
    // The key takes the caller's new spelling while the existing header keeps its own. Other goes
    // in before the blank line that closes the section. The literal is split after \xAF because
    // the c of "code" would otherwise be read as another hex digit.
    EXPECT_EQ(File(), "[GENERAL]\r\nLASTMIDIDEVICE=\xC3\x9Cn\xC3\xAF" "code Pad\r\nOther=1\r\n\r\n[DEVICE:x]\r\na=1,1\r\n"
                      "[NEW]\r\nk=v\r\n")
        << "CR LF files keep their line ends, UTF-8 text";
    EXPECT_EQ(Value(u"GENERAL", u"LastMidiDevice"), u"Ünïcode Pad");
}

TEST_F(ProfileStrings, DamagedFilesReadAsFarAsTheyAreSoundAndLoseNothingOnWriting) {
    const std::string longLine(1u << 20, 'y');
    // The NUL is added as a character because a C string literal would end there. \xC3 opens a
    // two-byte UTF-8 sequence that \x28, a plain "(", cannot finish.
    const std::string damaged = std::string("[S]\nno equals sign\n=no key\nnul") + '\0' + "=1\nbad\xC3\x28=2\n" +
                                longLine + "\nbig=" + longLine + "\n[\xFF]\nhidden=3\n[T\ngood=4\n";
    struct Case {
        std::u16string_view section, key;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"S", u"big", std::u16string(longLine.begin(), longLine.end())},
        {u"S", u"no equals sign", u"<none>"},
        {u"S", u"bad\uFFFD(", u"<none>"},
        {u"S", u"hidden", u"<none>"},  // under a header that is not UTF-8
        {u"T", u"good", u"4"},         // a header without "]" still opens a section
    };
    Given(damaged);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the value of over a million
    // characters; the key's length identifies the case instead.
    for (const Case& c : cases) EXPECT_TRUE(Value(c.section, c.key) == c.expected) << c.key.size();
    ASSERT_EQ(WriteProfileString(path, u"S", u"new", u"5").status, platform::FileStatus::ok);
    const std::string after = File();
    EXPECT_NE(after.find(std::string("nul") + '\0' + "=1\nbad\xC3\x28=2\n"), std::string::npos);
    // The undecodable header must still directly precede its own key, so the new line may not land
    // between them.
    EXPECT_NE(after.find("[\xFF]\nhidden=3\n"), std::string::npos);
    // Only "new=5" and its line feed are added, 6 bytes.
    EXPECT_EQ(after.size(), damaged.size() + 6);
    EXPECT_EQ(Value(u"S", u"new"), u"5");
}

TEST_F(ProfileStrings, AWriteThatCannotBeMadeChangesNothingAndSaysWhy) {
    Given("[GENERAL]\nLastMidiDevice=pad\n");
    const std::string before = File();
    struct Case {
        const char* what;
        std::u16string_view section, key, value;
    };
    // Written as it stands, the first value would end its line after "a" and plant a [DEVICE:x]
    // section in the file. The others would blur where a key or section name ends.
    const Case refused[] = {
        {"line feed in a value", u"GENERAL", u"LastMidiDevice", u"a\n[DEVICE:x]\nrotary_001=0,7"},
        {"CR in a key", u"GENERAL", u"a\rb", u"1"},
        {"= in a key", u"GENERAL", u"a=b", u"1"},
        {"] in a section", u"a]b", u"k", u"1"},
        {"empty section", u"", u"k", u"1"},
    };
    for (const Case& c : refused) {
        const platform::FileWriteResult result = WriteProfileString(path, c.section, c.key, c.value);
        EXPECT_NE(result.status, platform::FileStatus::ok) << c.what;
        EXPECT_FALSE(result.reason.empty()) << c.what;
        EXPECT_EQ(File(), before) << c.what;
    }
    // A plain file stands where the path needs a folder, so the write fails on its path, whatever
    // rights the user has.
    const std::string unwritable = folder / "not-a-folder";
    TempFolder::Write(unwritable, "x");
    const platform::FileWriteResult blocked = WriteProfileString(unwritable + "/Percussomatic.ini", u"G", u"k", u"v");
    EXPECT_EQ(blocked.status, platform::FileStatus::notFound);
#ifdef _WIN32
    EXPECT_FALSE(blocked.reason.empty());  // the system's words, which differ between versions
    EXPECT_EQ(blocked.reason.find("system error"), std::string::npos) << blocked.reason;
#else
    // The status is the general notFound, while the reason keeps the system's more exact wording.
    EXPECT_EQ(blocked.reason, "Not a directory");
#endif
}

TEST_F(ProfileStrings, AFileTooLargeToReadIsNeverWrittenOver) {
    // The filler alone is 16,777,217 bytes, one over 16 MiB. The section and key come first, so a
    // reader that merely stopped at the limit would find them, and writing back what it had read
    // would cut off the rest.
    const std::string huge = "[GENERAL]\nLastMidiDevice=pad\n" + std::string((16u << 20) + 1, ';');
    Given(huge);
    const platform::FileWriteResult result = WriteProfileString(path, u"GENERAL", u"LastMidiDevice", u"other");
    EXPECT_NE(result.status, platform::FileStatus::ok);
    EXPECT_EQ(result.reason, "the settings file is larger than 16 MiB");
    EXPECT_EQ(File().size(), huge.size());
}

}  // namespace
}  // namespace quillmark::testing
