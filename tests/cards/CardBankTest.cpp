/*
 * Runs the bank of ten card slots against real files in a temporary working directory. The fixture
 * enters that directory before anything touches a card, since the card folder is created relative
 * to it. The tests change a slot, the panel or the transport, then save or retitle and look at
 * both sides: the slot in memory and the file on disk. To see what was really stored, several load
 * a second CardBank from the same folder, as a restart would.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "audio/SoundPart.h"
#include "cards/CardBank.h"
#include "cards/CardFile.h"
#include "panel/LayoutRoles.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/SequencerPart.h"
#include "tests/cards/CardSamples.h"
#include "tests/files/TempFolder.h"

namespace quillmark {
namespace {

using testing::SampleCard;
using testing::SampleCardText;
using testing::TempFolder;

// A machine just started in an empty temporary working directory.
class CardBankTest : public ::testing::Test {
protected:
    // Entering the folder comes first so that no load or save can reach cards outside it. The
    // calls after it put the sound into a fixed state for every test.
    CardBankTest() {
        folder.Enter();
        SelectPreset(sound.effectsWindow, 0);
        sound.audioEngine.SetReverbEnabled(false);
        for (uint32_t i = 0; i < kCardInstrumentCount; ++i) sound.audioEngine.SetSend(i, 0.0f);
    }

    static std::string CardFile(std::size_t slot) { return TempFolder::Read(CardFilePath(kCardFolder, slot)); }
    static bool CardFileExists(std::size_t slot) { return std::filesystem::exists(CardFilePath(kCardFolder, slot)); }

    TempFolder folder;
    CardBank bank;
    // A fresh sound and sequencer for every test: what a save stores.
    SoundPart sound;
    // Holds on to `sound`, so it must be declared after it: members are built in order of
    // declaration and destroyed in reverse.
    SequencerPart sequencer{sound};
    // These two refer into the sequencer, so a value set through them is what the next
    // SaveSelectedCard stores.
    PanelState& panel = sequencer.panel;
    Transport& transport = sequencer.transport;
};

TEST_F(CardBankTest, WithoutAFolderTheBankStartsEmptyAndTheFirstSaveWritesIntoIt) {
    bank.slots[7] = SampleCard();  // whatever the slots held before is replaced
    bank.selectedCard = 5;
    LoadCardBank(bank);
    EXPECT_TRUE(std::filesystem::is_directory(kCardFolder));
    for (const PunchCard& card : bank.slots) EXPECT_EQ(card, DefaultCard());
    EXPECT_EQ(bank.selectedCard, 0u);

    SaveSelectedCard(bank, sequencer);
    EXPECT_TRUE(CardFileExists(0));
    // The card went inside the folder, and nothing else was left beside it.
    EXPECT_EQ(folder.Listing(), "PunchCards\n");
}

TEST_F(CardBankTest, ABadFileEmptiesOnlyItsOwnSlot) {
    std::filesystem::create_directory(kCardFolder);
    TempFolder::Write(CardFilePath(kCardFolder, 3), SampleCardText());
    // A complete, valid card follows the unknown version line, so the first line alone has to be
    // enough to refuse the file.
    TempFolder::Write(CardFilePath(kCardFolder, 4), "_PERCUSSOMATIC_CARD_V9\n" + SampleCardText());
    TempFolder::Write(CardFilePath(kCardFolder, 5), SampleCardText());
    LoadCardBank(bank);
    EXPECT_EQ(bank.slots[3], SampleCard());
    EXPECT_EQ(bank.slots[4], DefaultCard());
    // The slot after the bad one is checked too, since loading must carry on past a failure.
    EXPECT_EQ(bank.slots[5], SampleCard());
    EXPECT_FALSE(bank.slots[0].present);
}

// With ten slots, going back from 0 gives 9 and going forward from 9 gives 0.
TEST_F(CardBankTest, SelectionWrapsAroundBothWays) {
    const struct { std::size_t from; void (*move)(CardBank&); std::size_t to; } cases[] = {
        {0, SelectPreviousCard, 9}, {9, SelectNextCard, 0}, {4, SelectNextCard, 5}, {4, SelectPreviousCard, 3},
    };
    for (const auto& c : cases) {
        bank.selectedCard = c.from;
        c.move(bank);
        EXPECT_EQ(bank.selectedCard, c.to) << c.from;
    }
}

TEST_F(CardBankTest, RetitlingAnEmptySlotStaysInMemoryUntilSaved) {
    LoadCardBank(bank);
    bank.selectedCard = 2;
    // Spaces and line breaks around the title are trimmed. A line break left in would split the
    // TITLE line of the card file.
    RetitleSelectedCard(bank, u"  Mambo\r\n ");
    EXPECT_EQ(bank.slots[2].title, u"Mambo");
    EXPECT_FALSE(bank.slots[2].present);
    EXPECT_FALSE(CardFileExists(2));

    CardBank restarted;
    LoadCardBank(restarted);
    // The new title was never written, so the second bank shows the default one, numbered from 1:
    // slot 2 is card 03.
    EXPECT_EQ(DisplayTitle(restarted.slots[2], 2), u"PUNCH CARD 03");

    SaveSelectedCard(bank, sequencer);
    ASSERT_TRUE(CardFileExists(2));
    LoadCardBank(restarted);
    EXPECT_EQ(restarted.slots[2].title, u"Mambo");
}

// A card that is present is written at once, without a separate save. Comparing whole cards shows
// that the grid and settings survive the rewrite and only the title changes.
TEST_F(CardBankTest, RetitlingAPresentCardRewritesItsFile) {
    std::filesystem::create_directory(kCardFolder);
    TempFolder::Write(CardFilePath(kCardFolder, 0), SampleCardText());
    LoadCardBank(bank);
    RetitleSelectedCard(bank, u"Cha-cha");

    PunchCard expected = SampleCard();
    expected.title = u"Cha-cha";
    CardBank restarted;
    LoadCardBank(restarted);
    EXPECT_EQ(restarted.slots[0], expected);
}

TEST_F(CardBankTest, SavingStoresAllSixteenStepsWhateverTheLength) {
    LoadCardBank(bank);
    bank.selectedCard = 9;
    transport.sequenceLength = 12;
    // With a length of 12 the steps 13 and 15 are never reached in play, yet they must be kept so
    // that they return when the length is raised again.
    transport.livePattern[0][15] = true;
    transport.livePattern[5][13] = true;
    transport.livePattern[2][0] = true;
    SaveSelectedCard(bank, sequencer);

    EXPECT_TRUE(bank.slots[9].present);
    EXPECT_EQ(bank.slots[9].grid, transport.livePattern);
    EXPECT_EQ(bank.slots[9].settings.sequenceLength, 12u);
    CardBank restarted;
    LoadCardBank(restarted);
    EXPECT_EQ(restarted.slots[9].grid, transport.livePattern);
    EXPECT_EQ(restarted.slots[9].settings, bank.slots[9].settings);
}

TEST_F(CardBankTest, SavingStoresTheSnapshotNormalisedAndKeepsTheTitle) {
    LoadCardBank(bank);
    bank.selectedCard = 1;
    RetitleSelectedCard(bank, u"Kept");
    panel.tempoKnob.value = 1.0;
    panel.volumeKnob.value = 1.25;  // beyond the knob's range: stored clamped
    transport.sequenceLength = 7;    // no length switch has it
    SaveSelectedCard(bank, sequencer);

    const CardSettings& s = bank.slots[1].settings;
    EXPECT_TRUE(s.hasSettings);
    // The 1.25 is clamped to 1.0, and the length 7 becomes 16.
    EXPECT_EQ(s.masterVolume, 1.0f);
    EXPECT_EQ(s.sequenceLength, 16u);
    EXPECT_EQ(bank.slots[1].title, u"Kept");
    const std::string text = CardFile(1);
    // The line breaks on both sides pin the whole line, so a longer title or value cannot match by
    // accident.
    EXPECT_NE(text.find("\nTITLE=Kept\n"), std::string::npos);
    EXPECT_NE(text.find("\nTEMPO_NORMALIZED=1.000000\n"), std::string::npos);
    EXPECT_NE(text.find("\nMASTER_VOLUME=1.000000\n"), std::string::npos);
    EXPECT_NE(text.find("\nSEQUENCE_LENGTH=16\n"), std::string::npos);
}

TEST_F(CardBankTest, RetitlingACardWithoutSettingsKeepsItWithoutSettings) {
    // Cards from files of versions 1 and 2 carry no settings; renaming one must not give it
    // the default panel (every fader down), which would silence the machine at its next load.
    std::filesystem::create_directory(kCardFolder);
    // Six rows, one per instrument line of the grid, with sixteen steps each.
    const std::string grid = "1000100010001000\n0000000000000000\n0010001000100010\n"
                             "0000000000000000\n0000000000000000\n1111000000000000\n";
    // The second header spells the name with a single S and is still read. Both files are
    // rewritten with the double S and as version 2, the first gaining a TITLE line.
    for (const std::string& header : {std::string("_PERCUSSOMATIC_CARD_V1\n"),
                                       std::string("_PERCUSOMATIC_CARD_V2\nTITLE=Old\n")}) {
        SCOPED_TRACE(header);
        TempFolder::Write(CardFilePath(kCardFolder, 4), header + grid);
        LoadCardBank(bank);
        bank.selectedCard = 4;
        const CardFileOutcome outcome = RetitleSelectedCard(bank, u"Renamed \U0001F941");
        EXPECT_TRUE(outcome.written);
        // The title is stored as UTF-8, so the one symbol U+1F941 takes the four bytes F0 9F A5
        // 81. Nothing follows the grid, which is how the card stays without settings.
        EXPECT_EQ(CardFile(4), "_PERCUSSOMATIC_CARD_V2\nTITLE=Renamed \xF0\x9F\xA5\x81\n" + grid);

        CardBank restarted;
        LoadCardBank(restarted);
        EXPECT_EQ(restarted.slots[4], bank.slots[4]);
        EXPECT_FALSE(restarted.slots[4].settings.hasSettings);
    }
}

TEST_F(CardBankTest, AFailedSaveStillChangesTheCardInMemory) {
    // A plain file under the folder's name means the folder cannot be created, so the save has
    // nowhere to write.
    TempFolder::Write(kCardFolder, "a file where the folder belongs");
    LoadCardBank(bank);
    transport.livePattern[1][1] = true;
    const CardFileOutcome outcome = SaveSelectedCard(bank, sequencer);
    EXPECT_TRUE(outcome.failed);
    // Slot 0 is reported by its file name alone, without the folder, and numbered from 1.
    EXPECT_EQ(outcome.fileName, "card_01.zelcard");
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_TRUE(bank.slots[0].present);
    EXPECT_TRUE(bank.slots[0].grid[1][1]);
    // The failed save must not remove or overwrite the file that is in its way.
    EXPECT_EQ(TempFolder::Read(kCardFolder), "a file where the folder belongs");
}

}  // namespace
}  // namespace quillmark
