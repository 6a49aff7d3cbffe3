// The rhythms the package brings: each a card our own reader takes and our own writer would
// write byte for byte, and each one plays through the offline renderer loud enough to hear
// and clear of the top of the range. Where their steps fall is checked with clicks in
// OfflineRenderTest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cards/CardFile.h"
#include "platform/Files.h"
#include "tests/files/TempFolder.h"
#include "tests/render/FactoryCards.h"
#include "tests/render/RenderProcess.h"
#include "tests/render/WavData.h"

namespace quillmark {
namespace {

using testing::kFactoryFolder;
using testing::ReadStereo48k16;
using testing::RunRenderTool;
using testing::TempFolder;

TEST(FactoryCardsTest, EachFileIsAVersionFourCardAsOurWriterWritesIt) {
    ASSERT_EQ(std::size(testing::kFactoryRhythms), kCardSlotCount);
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        const testing::FactoryRhythm& rhythm = testing::kFactoryRhythms[slot];
        SCOPED_TRACE(rhythm.title);
        const std::string path = CardFilePath(kFactoryFolder, slot);
        CardBank bank;
        ASSERT_TRUE(ReadCardFile(bank, slot, path));
        const PunchCard& card = bank.slots[slot];
        const CardSettings& s = card.settings;
        EXPECT_TRUE(card.present);
        EXPECT_TRUE(s.hasSettings);
        EXPECT_EQ(card.title, std::u16string(rhythm.title, rhythm.title + std::char_traits<char>::length(rhythm.title)));
        EXPECT_EQ(s.sequenceLength, rhythm.length);
        EXPECT_NEAR(40.0 + 200.0 * s.tempoNormalized, rhythm.bpm, 1e-3);
        EXPECT_EQ(s.effectEnabled, rhythm.reverb);
        EXPECT_EQ(platform::ReadWholeFile(path).bytes, CardFileText(card, slot));

        // Nothing is punched past the card's length, and every line with holes is heard.
        for (std::size_t line = 0; line < kCardLineCount; ++line) {
            const auto& holes = card.grid[line];
            EXPECT_TRUE(std::none_of(holes.begin() + static_cast<std::ptrdiff_t>(rhythm.length), holes.end(),
                                     [](bool hole) { return hole; })) << "line " << line;
            if (std::any_of(holes.begin(), holes.end(), [](bool hole) { return hole; })) {
                EXPECT_GT(s.lineVolumes[line], 0.0f) << "line " << line;
                EXPECT_TRUE(s.instrumentEnabled[line] || s.instrumentEnabled[line + kCardLineCount]) << "line " << line;
            }
        }
    }
}

TEST(FactoryCardsTest, EachPlaysAudiblyWithHeadroom) {
    constexpr uint64_t kFrames = 8 * 48000;
    constexpr int kHeadroomPeak = 29204;  // -1 dBFS
    constexpr int kAudiblePeak = 3277;    // -20 dBFS
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        SCOPED_TRACE(testing::kFactoryRhythms[slot].title);
        TempFolder work;
        const std::string cardPath = CardFilePath(kFactoryFolder, slot);
        const auto run = RunRenderTool({"--card", cardPath, "--seconds", "8", work / "out.wav"}, work);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        const auto samples = ReadStereo48k16(TempFolder::Read(work / "out.wav"));
        ASSERT_TRUE(samples);
        ASSERT_EQ(samples->size(), 2 * kFrames);

        // Every second of the eight: a rhythm that fell silent after its first bar fails too.
        int peak = 0;
        for (std::size_t second = 0; second < 8; ++second) {
            const auto from = samples->begin() + static_cast<std::ptrdiff_t>(second * 2 * 48000);
            const auto loudest = std::max_element(from, from + 2 * 48000, [](int16_t a, int16_t b) {
                return std::abs(static_cast<int>(a)) < std::abs(static_cast<int>(b));
            });
            const int level = std::abs(static_cast<int>(*loudest));
            EXPECT_GT(level, kAudiblePeak) << "second " << second;
            peak = std::max(peak, level);
        }
        EXPECT_LT(peak, kHeadroomPeak);
    }
}

}  // namespace
}  // namespace quillmark
