/*
 * Pins down the card file format from both sides: the exact text the writer produces, and what the
 * reader accepts, corrects or refuses. Many cases take the sample card's lines, change or drop
 * some with With and Without, join them again and compare the parsed result. A number that parses
 * but lies outside its range is corrected, while a broken structure or an unparsable value refuses
 * the whole card. The refusal fixture adds that a refused file leaves its slot untouched, and the
 * last test checks that randomly damaged cards, once accepted, survive being written and read
 * again.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cards/CardFile.h"
#include "cards/CardValues.h"
#include "tests/cards/CardSamples.h"
#include "tests/files/TempFolder.h"
#include "tests/files/WriteBlocker.h"
#include "tests/support/Platform.h"

namespace quillmark {
namespace {

using testing::kPathSeparator;
using testing::WriteBlocker;
using testing::JoinLines;
using testing::SampleCard;
using testing::SampleCardLines;
using testing::SampleCardText;
using testing::TempFolder;
using namespace quillmark::testing;  // the SampleLine names

// Works on its own copy of the lines, so calls can be nested or chained. The range must lie inside
// the list, and later lines move up: after a removal, the SampleLine names past that point no
// longer match their positions.
std::vector<std::string> Without(std::vector<std::string> lines, std::size_t first, std::size_t count) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(first + count));
    return lines;
}

// Replaces a line in a copy and keeps the count, so the SampleLine names stay valid for a further
// change. The index must already exist.
std::vector<std::string> With(std::vector<std::string> lines, std::size_t index, std::string line) {
    lines[index] = std::move(line);
    return lines;
}

// --- Writing -------------------------------------------------------------------------------

TEST(CardFileWriter, UntitledDefaultCardOfSlotThreeIsWrittenExactly) {
    // The default card is neither present nor carries settings. Setting hasSettings is what makes
    // the writer produce version 4 with its settings lines; a card without them is written as
    // version 2.
    PunchCard card = DefaultCard();
    card.present = true;
    card.settings.hasSettings = true;
    const std::string zeros = "0000000000000000\n";
    const std::string expected =
        "_PERCUSSOMATIC_CARD_V4\n"
        "TITLE=PUNCH CARD 03\n"
        "MASTER_VOLUME=1.000000\n"
        "TEMPO_NORMALIZED=0.400000\n"
        "SEQUENCE_LENGTH=16\n"
        "LINE_VOLUMES=0.000000,0.000000,0.000000,0.000000,0.000000,0.000000\n"
        "INSTRUMENTS=0,0,0,0,0,0,0,0,0,0,0,0\n"
        "EFFECT_ENABLED=0\n"
        "EFFECT_PRESET=0\n"
        "EFFECT_RETURN=0.200000\n"
        "EFFECT_ROOM_SIZE=0.420000\n"
        "EFFECT_DAMPING=0.580000\n"
        "EFFECT_WIDTH=0.920000\n"
        "EFFECT_PREDELAY_MS=5.000000\n"
        "EFFECT_SENDS=0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
        "0.000000,0.000000,0.000000,0.000000\n" +
        zeros + zeros + zeros + zeros + zeros + zeros;
    // The second argument is the slot counted from 0. It matters here because the card has no
    // title, so slot 2 supplies PUNCH CARD 03.
    EXPECT_EQ(CardFileText(card, 2), expected);
}

TEST(CardFileWriter, EveryFieldGoesToItsLineInItsOwnOrder) {
    EXPECT_EQ(CardFileText(SampleCard(), 0), SampleCardText());
}

TEST(CardFileWriter, TitlesWithoutAUtf8FormAreLeftOut) {
    struct Case { std::u16string title; std::string line; };
    // A lone half of a surrogate pair has no UTF-8 form, so the title is dropped as a whole
    // instead of being cut or patched. The TITLE= line itself stays, because the reader takes the
    // line after the header as the title line. Unlike an empty title, an unwritable one does not
    // get the default name.
    const Case cases[] = {
        {u"Caf\u00e9 \U0001F941", "TITLE=Caf\xc3\xa9 \xf0\x9f\xa5\x81"},
        {u"with\rreturn", "TITLE=with\rreturn"},  // a read title may hold a CR; it is kept
        {std::u16string(u"lone \xd800 high"), "TITLE="},
        {std::u16string(u"lone \xdc00 low"), "TITLE="},
        {u"two\nlines", "TITLE="},                 // an LF would split the card in two
    };
    for (const Case& c : cases) {
        PunchCard card = SampleCard();
        card.title = c.title;
        const std::vector<std::string> lines = With(SampleCardLines(), kTitleLine, c.line);
        EXPECT_EQ(CardFileText(card, 0), JoinLines(lines)) << c.line;
        const auto back = ParseCardFile(JoinLines(lines));
        ASSERT_TRUE(back);
        // The grid comes last in the file, so it shows that an unusual or dropped title did not
        // shift the lines after it.
        EXPECT_EQ(back->grid, card.grid);
    }
}

TEST(CardFileWriter, PathsNumberTheSlotsFromOne) {
    const std::string folder = std::string("PunchCards") + kPathSeparator;
    EXPECT_EQ(CardFilePath("PunchCards", 0), folder + "card_01.zelcard");
    EXPECT_EQ(CardFilePath("PunchCards", 8), folder + "card_09.zelcard");
    // Slot 9 is the step to two real digits: the number is padded to two places, so it becomes 10
    // and not 010.
    EXPECT_EQ(CardFilePath("PunchCards", 9), folder + "card_10.zelcard");
}

TEST(CardFileWriter, WritesTheSelectedSlotIntoAFolderItCreates) {
    TempFolder folder;
    CardBank bank;
    bank.selectedCard = 6;
    bank.slots[6] = SampleCard();
    // Neither the folder a nor the one inside it exists yet, so the writer has to create the
    // parents as well.
    ASSERT_TRUE(WriteCardFile(bank, folder / "a/PunchCards").written);
    EXPECT_EQ(TempFolder::Read(folder / "a/PunchCards/card_07.zelcard"), SampleCardText());
}

TEST(CardFileWriter, RefusesEmptyAndOutOfRangeSlotsWithoutTouchingFiles) {
    TempFolder folder;
    CardBank bank;
    bank.selectedCard = 1;
    bank.slots[1].title = u"typed but never saved";
    // Slot 1 has a title but is not present, and slot 10 is one past the last of the ten slots.
    // Both give an outcome with written and failed false, a third result beside success and
    // failure, and the empty listing shows that not even the folder was made.
    for (const std::size_t slot : {std::size_t{1}, std::size_t{10}}) {
        bank.selectedCard = slot;
        const CardFileOutcome outcome = WriteCardFile(bank, folder / "cards");
        EXPECT_FALSE(outcome.written) << slot;
        EXPECT_FALSE(outcome.failed) << "nothing to write is no failure to report";
    }
    EXPECT_EQ(folder.Listing(), "");
}

TEST(CardFileWriter, FailedWriteKeepsThePreviousFile) {
    TempFolder folder;
    CardBank bank;
    bank.slots[0] = SampleCard();
    ASSERT_TRUE(WriteCardFile(bank, folder.Path()).written);
    bank.slots[0].title = u"never reaches the disk";
    {
        const WriteBlocker blocker(CardFilePath(folder.Path(), 0));
        // If the blocker did not hold the file, the write could succeed and the checks below would
        // say nothing about a failed one.
        ASSERT_TRUE(blocker.Holding());
        const CardFileOutcome outcome = WriteCardFile(bank, folder.Path());
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(outcome.fileName, "card_01.zelcard");
        EXPECT_FALSE(outcome.reason.empty());
    }
    // The blocker's scope has ended, so the file can be read again. The old bytes show that the
    // write did not empty or partly overwrite the card, and the listing that no temporary file was
    // left beside it.
    EXPECT_EQ(TempFolder::Read(CardFilePath(folder.Path(), 0)), SampleCardText());
    EXPECT_EQ(folder.Listing(), "card_01.zelcard\n");
}

// Byte for byte what the Linux build writes (line feeds only), wherever the folder is.
TEST(CardFileWriter, CardsInFoldersOfAnyNameAreTheSameBytesAndReadBack) {
    // Both names hold UTF-8 bytes outside ASCII, so a path put through a narrower system encoding
    // would miss the folder. The text is compared as bytes to catch line feeds turned into CR LF
    // on the way to disk.
    for (const std::string name : {"M\xC3\xBCller", "\xE3\x83\x91\xE3\x83\xB3\xE3\x83\x81\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89"}) {
        TempFolder folder(name);
        CardBank bank;
        bank.selectedCard = 2;
        bank.slots[2] = SampleCard();
        const std::string cards = folder / "PunchCards";
        ASSERT_TRUE(WriteCardFile(bank, cards).written) << name;
        const std::string bytes = TempFolder::Read(CardFilePath(cards, 2));
        EXPECT_EQ(bytes, SampleCardText()) << name;
        EXPECT_EQ(bytes.find('\r'), std::string::npos) << name;
        CardBank reread;
        ASSERT_TRUE(ReadCardFile(reread, 2, CardFilePath(cards, 2))) << name;
        EXPECT_EQ(reread.slots[2], SampleCard()) << name;
    }
}

TEST(CardFileWriter, FolderThatCannotBeMadeFailsTheWrite) {
    TempFolder folder;
    // A plain file already has the name the card folder needs, so the folder cannot be created.
    // The writer must report that and not replace the file.
    TempFolder::Write(folder / "blocker", "a file where the folder should be");
    CardBank bank;
    bank.slots[0] = SampleCard();
    EXPECT_FALSE(WriteCardFile(bank, folder / "blocker").written);
    EXPECT_EQ(TempFolder::Read(folder / "blocker"), "a file where the folder should be");
}

// --- Reading -------------------------------------------------------------------------------

TEST(CardFileReader, RoundTripGivesTheSameCardWithSixDecimalFloats) {
    // Floats are stored with six decimals, so a round trip rounds them: 0.123456789 returns as
    // 0.123457, and 0.9999999 is written as 1.000000 and returns as 1. Values with more digits
    // than that are not expected back unchanged.
    PunchCard card = SampleCard();
    card.title.clear();
    card.settings.masterVolume = 0.123456789f;
    card.settings.effectSends[11] = 0.9999999f;
    card.settings.effectPreDelayMs = 12.3456789f;
    const auto back = ParseCardFile(CardFileText(card, 4));
    ASSERT_TRUE(back);

    PunchCard expected = card;
    expected.title = u"PUNCH CARD 05";  // the default title comes back as the card's own
    expected.settings.masterVolume = 0.123457f;
    expected.settings.effectSends[11] = 1.0f;
    expected.settings.effectPreDelayMs = 12.345679f;
    EXPECT_EQ(*back, expected);
}

TEST(CardFileReader, EveryVersionInBothHeaderForms) {
    const PunchCard sample = SampleCard();
    for (const char* prefix : {"_PERCUSSOMATIC_CARD_V", "_PERCUSOMATIC_CARD_V"}) {
        for (int version = 1; version <= 4; ++version) {
            SCOPED_TRACE(std::string(prefix) + std::to_string(version));
            std::vector<std::string> lines = SampleCardLines();
            lines[kHeaderLine] = prefix + std::to_string(version);
            // The settings block goes before the title, because removing the title first would
            // move the later lines up and make kMasterLine point one line too far. Version 3 loses
            // the 8 reverb lines, versions 1 and 2 lose all 13 settings lines, and version 1 also
            // its title, leaving the header and six grid lines.
            if (version == 3) lines = Without(lines, kEffectEnabledLine, kFirstGridLine - kEffectEnabledLine);
            if (version <= 2) lines = Without(lines, kMasterLine, kFirstGridLine - kMasterLine);
            if (version == 1) lines = Without(lines, kTitleLine, 1);

            const auto card = ParseCardFile(JoinLines(lines));
            ASSERT_TRUE(card);
            EXPECT_TRUE(card->present);
            EXPECT_EQ(card->grid, sample.grid);
            // Version 1 has no title line, so the title stays empty; the default name is something
            // the writer and the display add, not the reader.
            EXPECT_EQ(card->title, version == 1 ? u"" : sample.title);

            CardSettings expected;  // versions 1 and 2: the defaults, without settings
            if (version >= 3) {
                expected = sample.settings;
                if (version == 3) {  // the reverb lines are missing: off, at the defaults
                    const CardSettings defaults;
                    expected.effectEnabled = false;
                    expected.effectPreset = 0;
                    expected.effectSends = {};
                    expected.effectReturn = defaults.effectReturn;
                    expected.effectRoomSize = defaults.effectRoomSize;
                    expected.effectDamping = defaults.effectDamping;
                    expected.effectWidth = defaults.effectWidth;
                    expected.effectPreDelayMs = defaults.effectPreDelayMs;
                }
            }
            EXPECT_EQ(card->settings, expected);
        }
    }
}

TEST(CardFileReader, VersionTwoWithoutATitleLineLosesThatLine) {
    const std::vector<std::string> sample = SampleCardLines();
    const std::vector<std::string> grid(sample.begin() + kFirstGridLine, sample.end());
    // In version 2 the line after the header is always taken as the title line, even without the
    // TITLE= key. The row of sixteen ones would pass as a grid row, so if the reader kept it, the
    // grid would start one row too early and the comparison would fail.
    std::vector<std::string> lines = {"_PERCUSOMATIC_CARD_V2", "1111111111111111"};
    lines.insert(lines.end(), grid.begin(), grid.end());
    const auto card = ParseCardFile(JoinLines(lines));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->title.empty());
    EXPECT_EQ(card->grid, SampleCard().grid);  // the dropped line was no grid line
}

// One changed line each: what the reader stores for it.
TEST(CardFileReader, ValuesAreClampedAndParsedByTheirRules) {
    struct Case {
        const char* what;
        SampleLine line;
        std::string text;
        void (*expect)(const PunchCard&);
    };
    // The texts here break a value, not the structure, so each card must still be accepted.
    // Numbers are parsed first and limited afterwards: preset 9 becomes 3, preset -4 becomes 0,
    // and a pre-delay of 500 becomes 200. The length is different: it is not moved to the nearest
    // allowed value but falls back to 16, so 13 gives 16 and not 12. Text after a number is
    // ignored, as in 0.5 abc.
    const Case cases[] = {
        {"length 12 stays", kLengthLine, "SEQUENCE_LENGTH=12",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.sequenceLength, 12u); }},
        {"length 13 is no switch", kLengthLine, "SEQUENCE_LENGTH=13",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.sequenceLength, 16u); }},
        {"length -5 wraps, then fails the check", kLengthLine, "SEQUENCE_LENGTH=-5",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.sequenceLength, 16u); }},
        {"length with trailing text", kLengthLine, "SEQUENCE_LENGTH=9 steps",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.sequenceLength, 9u); }},
        {"preset 9", kPresetLine, "EFFECT_PRESET=9",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.effectPreset, 3); }},
        {"preset -4", kPresetLine, "EFFECT_PRESET=-4",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.effectPreset, 0); }},
        {"pre-delay 500", kPreDelayLine, "EFFECT_PREDELAY_MS=500",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.effectPreDelayMs, 200.0f); }},
        {"master 1.7", kMasterLine, "MASTER_VOLUME=1.7",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.masterVolume, 1.0f); }},
        {"master with words after it", kMasterLine, "MASTER_VOLUME=0.5 abc",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.masterVolume, 0.5f); }},
        {"negative tempo", kTempoLine, "TEMPO_NORMALIZED=-3",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.tempoNormalized, 0.0f); }},
        {"effect enabled 2", kEffectEnabledLine, "EFFECT_ENABLED=2",
         [](const PunchCard& c) { EXPECT_TRUE(c.settings.effectEnabled); }},
        {"effect enabled 0", kEffectEnabledLine, "EFFECT_ENABLED=0",
         [](const PunchCard& c) { EXPECT_FALSE(c.settings.effectEnabled); }},
        {"switch item with a CR", kInstrumentsLine, "INSTRUMENTS=1,1,1,1,1,1,1,1,1,1,1,1\r",
         [](const PunchCard& c) {
             // An item is on only if it is exactly the character 1. The CR belongs to the twelfth
             // item, which therefore reads as off, while the eleventh is unaffected.
             EXPECT_TRUE(c.settings.instrumentEnabled[10]);
             EXPECT_FALSE(c.settings.instrumentEnabled[11]);
         }},
        {"switch items other than 1", kInstrumentsLine, "INSTRUMENTS=1, 1,2,yes,,0,1,1,1,1,1,1",
         [](const PunchCard& c) {
             // The second item is a space and a 1, which is not exactly 1, so it is off like 2,
             // yes and 0. The empty item counts as an item that is off, keeping the total at
             // twelve; an empty item among volumes refuses the card instead.
             EXPECT_EQ(c.settings.instrumentEnabled,
                       (std::array<bool, 12>{true, false, false, false, false, false, true, true, true, true, true, true}));
         }},
        {"list with a trailing comma", kLineVolumesLine, "LINE_VOLUMES=1,1,1,1,1,0.5,",
         [](const PunchCard& c) { EXPECT_EQ(c.settings.lineVolumes[5], 0.5f); }},
        {"volumes clamped per item", kLineVolumesLine, "LINE_VOLUMES=2,-1,0.5,1,0,1e-3",
         [](const PunchCard& c) {
             // Each item is limited by itself: 2 becomes 1, -1 becomes 0, and the others keep
             // their values. The exponent form 1e-3 is a valid float and gives 0.001.
             EXPECT_EQ(c.settings.lineVolumes, (std::array<float, 6>{1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.001f}));
         }},
        {"title with a CR keeps it", kTitleLine, "TITLE=Rumba\r",
         [](const PunchCard& c) { EXPECT_EQ(c.title, u"Rumba\r"); }},
        {"title longer than a typed one", kTitleLine, "TITLE= " + std::string(40, 'x') + " ",
         [](const PunchCard& c) { EXPECT_EQ(c.title, u" " + std::u16string(40, u'x') + u" "); }},
        {"invalid UTF-8 title", kTitleLine, "TITLE=caf\xe9",
         [](const PunchCard& c) { EXPECT_TRUE(c.title.empty()); }},
        {"encoded surrogate title", kTitleLine, "TITLE=\xed\xa0\x80",
         [](const PunchCard& c) { EXPECT_TRUE(c.title.empty()); }},
        {"empty title", kTitleLine, "TITLE=",
         [](const PunchCard& c) { EXPECT_TRUE(c.title.empty()); }},
        {"no title key: line dropped", kTitleLine, "Title=lower case",
         [](const PunchCard& c) { EXPECT_TRUE(c.title.empty()); }},
        {"grid line of 20 characters", kFirstGridLine, "11111111111111110000",
         [](const PunchCard& c) { EXPECT_EQ(c.grid[0], (std::array<bool, 16>{true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true})); }},
        {"grid letters and digits", kFirstGridLine, "1x2o9 1-\x01\xff" "1111 1",
         [](const PunchCard& c) {
             // Only the character 1 is a hole, and any other byte still takes up a step. The
             // sixteen characters have a 1 at positions 0, 6, 10 to 13 and 15. The literal is
             // written in two pieces because the ones after \xff would otherwise be read as more
             // hex digits.
             const std::array<bool, 16> holes{true, false, false, false, false, false, true, false,
                                              false, false, true, true, true, true, false, true};
             EXPECT_EQ(c.grid[0], holes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the named line differs from the good sample, so a wrong value or a refusal points
        // at the rule in the trace.
        const auto card = ParseCardFile(JoinLines(With(SampleCardLines(), c.line, c.text)));
        ASSERT_TRUE(card);
        c.expect(*card);
    }
}

TEST(CardFileReader, StopsAfterTheSixthGridLine) {
    EXPECT_TRUE(ParseCardFile(SampleCardText() + "anything at all\n\0\xff"));
    std::string noFinalLf = SampleCardText();
    // The line feed after the last grid line is optional: a file that an editor saved without it
    // gives the same card.
    noFinalLf.pop_back();
    EXPECT_EQ(ParseCardFile(noFinalLf), SampleCard());
}

// A bank whose slot 4 holds a card that a refused read must leave exactly as it was.
class CardFileRefusal : public ::testing::Test {
protected:
    // The kept card differs from both the default and the sample card, so a slot that was cleared,
    // or partly filled before the refusal, cannot be mistaken for an untouched one.
    CardFileRefusal() {
        keep.present = true;
        keep.title = u"KEEP";
        keep.grid[2][7] = true;
        keep.settings.hasSettings = true;
        keep.settings.sequenceLength = 5;
        bank.slots[4] = keep;
    }

    // Goes through a real file and ReadCardFile, so the limits on reading a file are tested along
    // with the parser. The same file is overwritten for each input, and the whole slot is
    // compared, because a reader that stored fields while parsing would leave some behind.
    void ExpectRefused(const std::string& bytes) {
        TempFolder::Write(folder / "card.zelcard", bytes);
        EXPECT_FALSE(ReadCardFile(bank, 4, folder / "card.zelcard"));
        EXPECT_EQ(bank.slots[4], keep);
    }

    TempFolder folder;
    CardBank bank;
    PunchCard keep;
};

TEST_F(CardFileRefusal, BrokenRulesLeaveTheSlotAsItWas) {
    std::string crlf;
    // With CR LF ends the header keeps a CR as its last character and no longer matches exactly,
    // so the file is refused at its first line.
    for (const std::string& line : SampleCardLines()) crlf += line + "\r\n";
    // These inputs break the structure or hold a value that cannot be represented, which limiting
    // must not rescue. The length 4294967312 is 2 to the power 32 plus 16 and would pass as a
    // valid 16 if it were cut to 32 bits. The preset 2147483648 is one more than a signed 32-bit
    // number holds, and 1e40 is beyond the largest float. Lists need their exact count, and keys
    // their exact spelling and order.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"CR LF line ends", crlf},
        {"byte-order mark", "\xef\xbb\xbf" + SampleCardText()},
        {"empty file", ""},
        {"header only", "_PERCUSSOMATIC_CARD_V4\n"},
        {"header in lower case", JoinLines(With(SampleCardLines(), kHeaderLine, "_percussomatic_card_v4"))},
        {"header with a trailing space", JoinLines(With(SampleCardLines(), kHeaderLine, "_PERCUSSOMATIC_CARD_V4 "))},
        {"version 5", JoinLines(With(SampleCardLines(), kHeaderLine, "_PERCUSSOMATIC_CARD_V5"))},
        {"version 0", JoinLines(With(SampleCardLines(), kHeaderLine, "_PERCUSOMATIC_CARD_V0"))},
        {"key in lower case", JoinLines(With(SampleCardLines(), kMasterLine, "master_volume=0.5"))},
        {"key after a space", JoinLines(With(SampleCardLines(), kMasterLine, " MASTER_VOLUME=0.5"))},
        {"key without =", JoinLines(With(SampleCardLines(), kTempoLine, "TEMPO_NORMALIZED 0.5"))},
        {"keys out of order", JoinLines(With(With(SampleCardLines(), kMasterLine, SampleCardLines()[kTempoLine]),
                                             kTempoLine, SampleCardLines()[kMasterLine]))},
        {"five line volumes", JoinLines(With(SampleCardLines(), kLineVolumesLine, "LINE_VOLUMES=1,1,1,1,1"))},
        {"seven line volumes", JoinLines(With(SampleCardLines(), kLineVolumesLine, "LINE_VOLUMES=1,1,1,1,1,1,1"))},
        {"empty item among volumes", JoinLines(With(SampleCardLines(), kLineVolumesLine, "LINE_VOLUMES=1,1,,1,1,1"))},
        {"eleven instruments", JoinLines(With(SampleCardLines(), kInstrumentsLine, "INSTRUMENTS=1,1,1,1,1,1,1,1,1,1,1"))},
        {"thirteen sends", JoinLines(With(SampleCardLines(), kSendsLine, "EFFECT_SENDS=0,0,0,0,0,0,0,0,0,0,0,0,0"))},
        {"empty sends", JoinLines(With(SampleCardLines(), kSendsLine, "EFFECT_SENDS="))},
        {"letters for the length", JoinLines(With(SampleCardLines(), kLengthLine, "SEQUENCE_LENGTH=sixteen"))},
        {"length beyond 32 bits", JoinLines(With(SampleCardLines(), kLengthLine, "SEQUENCE_LENGTH=4294967312"))},
        {"letters for a float", JoinLines(With(SampleCardLines(), kDampingLine, "EFFECT_DAMPING=soft"))},
        {"float beyond range", JoinLines(With(SampleCardLines(), kWidthLine, "EFFECT_WIDTH=1e40"))},
        {"float that is no number", JoinLines(With(SampleCardLines(), kReturnLine, "EFFECT_RETURN=nan"))},
        {"letters in a list", JoinLines(With(SampleCardLines(), kSendsLine, "EFFECT_SENDS=0,0,0,0,0,0,0,0,0,0,0,x"))},
        {"preset beyond 32 bits", JoinLines(With(SampleCardLines(), kPresetLine, "EFFECT_PRESET=2147483648"))},
        {"empty enabled value", JoinLines(With(SampleCardLines(), kEffectEnabledLine, "EFFECT_ENABLED="))},
        {"grid line of 15", JoinLines(With(SampleCardLines(), kFirstGridLine + 3, "111111111111111"))},
        {"five grid lines", JoinLines(Without(SampleCardLines(), kFirstGridLine + 5, 1))},
        {"version 3 with effect lines", [] {
             // Version 3 goes from the instruments straight to the grid, so the effect lines are
             // read as rows. EFFECT_ENABLED=1 has sixteen characters and passes as a row;
             // EFFECT_PRESET=2 has fifteen, and that stops the read.
             auto lines = SampleCardLines();
             lines[kHeaderLine] = "_PERCUSSOMATIC_CARD_V3";
             return JoinLines(lines);  // the first effect line is read as grid: too short
         }()},
        {"version 4 without effect lines",
         JoinLines(Without(SampleCardLines(), kEffectEnabledLine, kFirstGridLine - kEffectEnabledLine))},
        {"version 2 without a title line or grid", "_PERCUSSOMATIC_CARD_V2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.bytes);
    }
}

TEST_F(CardFileRefusal, EveryTruncationBeforeTheLastHoleIsRefused) {
    const std::string text = SampleCardText();
    // The text ends with the last row's sixteenth character and a line feed, so that character is
    // at size minus 2. Cutting at this length leaves a row of fifteen, which is refused; one
    // character more completes the card even without the line feed.
    const std::size_t lastHole = text.size() - 2;  // the sixteenth character of the last line
    for (std::size_t length = 0; length <= lastHole; ++length) {
        EXPECT_FALSE(ParseCardFile(text.substr(0, length))) << length;
    }
    ExpectRefused(text.substr(0, lastHole));
    EXPECT_EQ(ParseCardFile(text.substr(0, lastHole + 1)), SampleCard());
}

TEST_F(CardFileRefusal, GarbageBinaryAndHugeInputsAreRefusedQuietly) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20240601);
    std::string binary(4096, '\0');
    for (char& byte : binary) byte = static_cast<char>(random());
    std::string nulls(SampleCardText());
    nulls[kHeaderLine + 5] = '\0';  // a NUL inside the header
    std::string nulGrid = SampleCardText();
    // Counting back 17 from the end skips the final line feed and reaches the start of the last
    // row, so exactly its sixteen characters become NUL bytes and the line structure stays whole.
    nulGrid.replace(nulGrid.size() - 17, 16, std::string(16, '\0'));
    // The padded card would pass the parser, which stops after the sixth grid line, so its refusal
    // shows that the file reader has a size limit of its own. Strings with an explicit length
    // carry their NUL bytes into the file, where a reader that took NUL as the end of text would
    // see something shorter.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"random bytes", binary},
        {"NUL bytes only", std::string(1000, '\0')},
        {"NUL in the header", nulls},
        {"header then random bytes", "_PERCUSSOMATIC_CARD_V4\n" + binary},
        {"one huge line", std::string(3u << 20, 'A')},
        {"valid card padded past the size limit", SampleCardText() + std::string(2u << 20, '\n')},
        {"huge header line", "_PERCUSSOMATIC_CARD_V4" + std::string(100000, '4') + "\n"},
        {"LF only", std::string(100000, '\n')},
        {"text", "The quick brown fox\njumps over\nthe lazy dog\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.bytes);
    }
    // NUL bytes where holes go are simply no holes: the card is well formed.
    const auto card = ParseCardFile(nulGrid);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->grid[5], (std::array<bool, 16>{}));
}

TEST_F(CardFileRefusal, WhatIsNoReadableFileIsRefused) {
    EXPECT_FALSE(ReadCardFile(bank, 4, folder / "missing.zelcard"));
    EXPECT_FALSE(ReadCardFile(bank, 4, folder.Path()));
    EXPECT_EQ(bank.slots[4], keep);
    TempFolder::Write(folder / "good.zelcard", SampleCardText());
    // The file is good, so the refusal comes from slot 10 lying outside the bank. Reading the same
    // file into slot 4 next confirms that nothing else was wrong.
    EXPECT_FALSE(ReadCardFile(bank, 10, folder / "good.zelcard"));
    EXPECT_TRUE(ReadCardFile(bank, 4, folder / "good.zelcard"));
    EXPECT_EQ(bank.slots[4], SampleCard());
}

TEST_F(CardFileRefusal, LongTitleLineWithinTheLimitIsAccepted) {
    // No single line has a length limit of its own: a title of 200000 bytes stays below the file
    // size limit and is kept whole, not cut to the length a typed title may have.
    const std::string title(200000, 'z');
    TempFolder::Write(folder / "long.zelcard", JoinLines(With(SampleCardLines(), kTitleLine, "TITLE=" + title)));
    ASSERT_TRUE(ReadCardFile(bank, 4, folder / "long.zelcard"));
    EXPECT_EQ(bank.slots[4].title.size(), title.size());
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// Damaged copies of a good card, damaged the way disks and editors damage files. Whatever
// the reader accepts must be a card the writer can write and the reader read back unchanged.
TEST(CardFileReader, DamagedCardsAreRefusedOrReadConsistently) {
    const std::string original = testing::SampleCardText();
    std::mt19937 random(7);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = original;
        const int edits = 1 + static_cast<int>(random() % 4);
        // A cut at position 0 or a deletion can empty the text, and the remainder by a size of
        // zero in the next line would then be undefined, so the edits stop there.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<char>(random()); break;                  // flip a byte
            case 1: bytes.erase(at, 1 + random() % 8); break;                        // lose bytes
            // Inserts one to three copies of a line feed, comma, zero, CR or NUL, the characters
            // that split lines and lists or disturb an exact match. The index stops at 4, so the
            // NUL written in the literal is picked and not its terminator.
            case 2: bytes.insert(at, 1 + random() % 3, "\n,0\r\0"[random() % 5]); break;  // gain some
            case 3: bytes.resize(at); break;                                         // cut short
            }
        }
        const auto card = ParseCardFile(bytes);
        if (!card) continue;
        ++accepted;
        // The first rewrite may change an accepted card: an empty title becomes PUNCH CARD 01, and
        // floats are rounded to six decimals. The comparison therefore starts from the card read
        // back after that rewrite, which a second trip must reproduce exactly.
        const auto again = ParseCardFile(CardFileText(*card, 0));
        ASSERT_TRUE(again) << ::testing::PrintToString(bytes);
        EXPECT_EQ(ParseCardFile(CardFileText(*again, 0)), again) << ::testing::PrintToString(bytes);
    }
    EXPECT_GT(accepted, 100);  // the damage must leave some files readable, or nothing was tried
}

}  // namespace
}  // namespace quillmark
