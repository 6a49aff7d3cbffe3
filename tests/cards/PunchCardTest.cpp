/*
 * Checks which title a card shows, how typed titles are cleaned, what a default card holds and how
 * settings are brought into range. SetCardTitle stores the cleaned text, and DisplayTitle later
 * returns it or, when it is empty, the numbered title of the slot. NormalizeCardSettings changes
 * the settings in place, so these tests fill a struct, call it and read the same struct back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cards/PunchCard.h"

namespace quillmark {
namespace {

// Slots count from 0 and titles from 1, filled to two digits: slot 8 shows 09 and slot 9 shows 10.
TEST(CardTitle, DefaultTitlesAreZeroFilledSlotNumbers) {
    EXPECT_EQ(DefaultCardTitle(0), u"PUNCH CARD 01");
    EXPECT_EQ(DefaultCardTitle(8), u"PUNCH CARD 09");
    EXPECT_EQ(DefaultCardTitle(9), u"PUNCH CARD 10");
}

TEST(CardTitle, DisplayTitlePrefersTheCardsOwnTitle) {
    PunchCard card;
    EXPECT_EQ(DisplayTitle(card, 3), u"PUNCH CARD 04");
    card.title = u"Bossa";
    EXPECT_EQ(DisplayTitle(card, 3), u"Bossa");
}

TEST(CardTitle, TypedTitlesAreCleaned) {
    struct Case { std::u16string typed; std::u16string stored; };
    // The order of the steps matters: CR and LF are dropped, blanks and tabs are trimmed at both
    // ends, then the rest is cut to 32 UTF-16 units. After 31 z the two-unit character would need
    // units 32 and 33, so it goes whole and 31 units remain. After 30 z it fills units 31 and 32,
    // and only the "!" is cut.
    const Case cases[] = {
        {u" \tSAMBA\r\nNIGHT\t ", u"SAMBANIGHT"},
        {u"  \t \t", u""},
        {u"\r\n", u""},
        {u"a b", u"a b"},                                 // inner blanks stay
        {u"\r  lead", u"lead"},                           // CR goes before trimming
        {std::u16string(40, u'x'), std::u16string(32, u'x')},
        {u"   " + std::u16string(32, u'y') + u"   ", std::u16string(32, u'y')},  // trim before cutting
        {u"\u00e9t\u00e9 \U0001F941", u"\u00e9t\u00e9 \U0001F941"},
        // A pair that would be split at the limit goes whole; one that fits stays.
        {std::u16string(31, u'z') + u"\U0001F941", std::u16string(31, u'z')},
        {std::u16string(30, u'z') + u"\U0001F941!", std::u16string(30, u'z') + u"\U0001F941"},
    };
    for (const Case& c : cases) {
        PunchCard card;
        // Starting from a title proves that typed text which cleans down to nothing replaces the
        // old title instead of leaving it.
        card.title = u"old";
        SetCardTitle(card, c.typed);
        EXPECT_EQ(card.title, c.stored);
    }
}

TEST(CardTitle, BlankTitleShowsTheDefaultAgain) {
    PunchCard card;
    SetCardTitle(card, u"Mine");
    SetCardTitle(card, u" \t ");
    EXPECT_EQ(DisplayTitle(card, 0), u"PUNCH CARD 01");
}

// A slot can carry a title before it holds a pattern, so a title must not be taken as a sign that
// the card is present.
TEST(CardTitle, TitlingAnEmptySlotKeepsItEmpty) {
    PunchCard card = DefaultCard();
    SetCardTitle(card, u"Later");
    EXPECT_FALSE(card.present);
    EXPECT_FALSE(card.settings.hasSettings);
    EXPECT_EQ(card.grid, CardGrid{});
    EXPECT_EQ(card.title, u"Later");
}

TEST(CardDefaults, DefaultCardHoldsTheDocumentedValues) {
    const PunchCard card = DefaultCard();
    const CardSettings& s = card.settings;
    EXPECT_FALSE(card.present);
    EXPECT_TRUE(card.title.empty());
    EXPECT_FALSE(s.hasSettings);
    EXPECT_EQ(s.masterVolume, 1.0f);
    EXPECT_EQ(s.tempoNormalized, 0.4f);
    // 16 is also the length that NormalizeCardSettings puts in place of one it does not accept.
    EXPECT_EQ(s.sequenceLength, 16u);
    EXPECT_EQ(s.effectPreset, 0);
    EXPECT_EQ(s.effectReturn, 0.2f);
    EXPECT_EQ(s.effectRoomSize, 0.42f);
    EXPECT_EQ(s.effectDamping, 0.58f);
    EXPECT_EQ(s.effectWidth, 0.92f);
    EXPECT_EQ(s.effectPreDelayMs, 5.0f);
    for (float v : s.lineVolumes) EXPECT_EQ(v, 0.0f);
    for (float v : s.effectSends) EXPECT_EQ(v, 0.0f);
    for (bool on : s.instrumentEnabled) EXPECT_FALSE(on);
}

TEST(NormalizeCardSettings, SequenceLengthsOutsideTheSwitchesBecomeSixteen) {
    // A length that is not accepted does not move to its nearest neighbour: 7 becomes 16, not 6.
    const std::pair<uint64_t, uint64_t> cases[] = {
        {5, 5}, {6, 6}, {9, 9}, {10, 10}, {12, 12}, {15, 15}, {16, 16},
        {0, 16}, {7, 16}, {8, 16}, {11, 16}, {13, 16}, {14, 16}, {17, 16}, {UINT64_MAX, 16},
    };
    for (auto [given, stored] : cases) {
        CardSettings s;
        s.sequenceLength = given;
        NormalizeCardSettings(s);
        EXPECT_EQ(s.sequenceLength, stored) << given;
    }
}

// Levels and the tempo are held to 0 to 1, the preset to 0 to 3 and the pre-delay to 0 to 200.
// Values already in range, such as 0.25 and 0.5, must come through unchanged.
TEST(NormalizeCardSettings, ClampsEveryRangedField) {
    CardSettings s;
    s.hasSettings = true;
    // Values too high, too low and in range are mixed in one array, so a clamp that handled only
    // the first entry or only one end would fail.
    s.lineVolumes = {1.5f, -0.5f, 0.25f, 1.0f, 0.0f, 2.0f};
    s.masterVolume = 1.5f;
    s.tempoNormalized = -1.0f;
    s.effectPreset = 7;
    s.effectSends.fill(3.0f);
    s.effectSends[4] = -3.0f;
    s.effectReturn = 1.01f;
    s.effectRoomSize = -0.01f;
    s.effectDamping = 0.5f;
    s.effectWidth = 9.0f;
    s.effectPreDelayMs = 250.0f;
    s.effectEnabled = true;
    s.instrumentEnabled[11] = true;
    NormalizeCardSettings(s);

    EXPECT_EQ(s.lineVolumes, (std::array<float, 6>{1.0f, 0.0f, 0.25f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(s.masterVolume, 1.0f);
    EXPECT_EQ(s.tempoNormalized, 0.0f);
    EXPECT_EQ(s.effectPreset, 3);
    EXPECT_EQ(s.effectSends[0], 1.0f);
    EXPECT_EQ(s.effectSends[4], 0.0f);
    EXPECT_EQ(s.effectReturn, 1.0f);
    EXPECT_EQ(s.effectRoomSize, 0.0f);
    EXPECT_EQ(s.effectDamping, 0.5f);
    EXPECT_EQ(s.effectWidth, 1.0f);
    EXPECT_EQ(s.effectPreDelayMs, 200.0f);
    EXPECT_TRUE(s.hasSettings);
    EXPECT_TRUE(s.effectEnabled);
    EXPECT_TRUE(s.instrumentEnabled[11]);

    // The first pass tested the top ends of these two fields; this one tests their low ends.
    s.effectPreset = -2;
    s.effectPreDelayMs = -3.0f;
    NormalizeCardSettings(s);
    EXPECT_EQ(s.effectPreset, 0);
    EXPECT_EQ(s.effectPreDelayMs, 0.0f);
}

// Comparisons with NaN are false, so a clamp made of two plain comparisons would let it through.
// It has to be caught and turned into 0.
TEST(NormalizeCardSettings, NotANumberBecomesTheLowEnd) {
    CardSettings s;
    s.masterVolume = std::numeric_limits<float>::quiet_NaN();
    s.effectPreDelayMs = std::numeric_limits<float>::quiet_NaN();
    NormalizeCardSettings(s);
    EXPECT_EQ(s.masterVolume, 0.0f);
    EXPECT_EQ(s.effectPreDelayMs, 0.0f);
}

}  // namespace
}  // namespace quillmark
