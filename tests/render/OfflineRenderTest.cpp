#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "DemoCard.h"
#include "OfflineRender.h"
#include "RenderArguments.h"
#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "cards/CardFile.h"
#include "platform/Files.h"
#include "sequencer/PanelState.h"
#include "tests/render/FactoryCards.h"
#include "tests/render/StepGrid.h"

namespace quillmark {
namespace {

using testing::ExpectedOnsetFrames;

// Instruments of one frame each: a render of them is silent except where a voice starts,
// so every step shows as single frames exactly where it sounded.
class OfflineRenderTest : public ::testing::Test {
protected:
    // A fresh machine for each render, as the tool makes one.
    static std::unique_ptr<render::RenderMachine> ClickMachine() {
        auto machine = std::make_unique<render::RenderMachine>();
        for (int line = 0; line < kInstrumentLineCount; ++line) {
            for (int side = 0; side < 2; ++side) {
                const float amplitude = 0.02f * static_cast<float>(InstrumentNumber(line, side) + 1);
                SampleData click{kOutputRate, {amplitude}, {amplitude}};
                machine->sound.LineSampleTable[static_cast<std::size_t>(line)][static_cast<std::size_t>(side)] =
                    machine->sound.audioEngine.AddSample(std::move(click));
            }
        }
        return machine;
    }

    static std::vector<int16_t> RenderClicks(const PunchCard& card, uint64_t frames) {
        const auto machine = ClickMachine();
        render::StartMachineWithCard(*machine, card);
        return render::RenderRunningMachine(*machine, frames);
    }

    // The samples alternate between left and right, so index / 2 is the frame: 2400 and 2401 both
    // belong to frame 1200. The set merges them, and a click in either channel is enough.
    static std::set<uint64_t> SoundingFrames(const std::vector<int16_t>& stereo) {
        std::set<uint64_t> frames;
        for (std::size_t i = 0; i < stereo.size(); ++i) {
            if (stereo[i] != 0) frames.insert(i / 2);
        }
        return frames;
    }

    // Turning the onsets into a set puts them in the same form as SoundingFrames and merges equal
    // ones.
    static std::set<uint64_t> Expected(const PunchCard& card, uint64_t frames) {
        const std::vector<uint64_t> onsets = ExpectedOnsetFrames(card, frames);
        return {onsets.begin(), onsets.end()};
    }
};

TEST_F(OfflineRenderTest, DemoStepsSoundExactlyOnTheirDueFrames) {
    auto card = ParseCardFile(render::kDemoCardText);
    ASSERT_TRUE(card);
    card->settings.effectEnabled = false;  // the reverb would smear the clicks
    const uint64_t frames = 8 * kOutputRate;
    const std::vector<int16_t> samples = RenderClicks(*card, frames);
    ASSERT_EQ(samples.size(), 2 * frames);
    const std::set<uint64_t> expected = Expected(*card, frames);
    ASSERT_GT(expected.size(), 40u);
    EXPECT_EQ(SoundingFrames(samples), expected);
}

TEST_F(OfflineRenderTest, TempoAndLengthOfTheCardSetTheGrid) {
    const struct { float tempo; uint64_t length; } cases[] = {
        {0.4f, 16}, {1.0f, 5}, {0.0f, 12}, {0.123f, 6}, {0.77f, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tempo);
        PunchCard card;
        card.present = true;
        card.settings.hasSettings = true;
        card.settings.tempoNormalized = c.tempo;
        card.settings.sequenceLength = c.length;
        card.settings.lineVolumes[2] = 1.0f;
        card.settings.instrumentEnabled[8] = true;  // line 2, second instrument
        card.grid[2][0] = true;
        card.grid[2][3] = true;
        card.grid[2][7] = true;  // beyond a length of 5 or 6: never reached there
        const uint64_t frames = 6 * kOutputRate;
        const std::vector<int16_t> samples = RenderClicks(card, frames);
        EXPECT_EQ(SoundingFrames(samples), Expected(card, frames));
    }
}

// Steady eighths are exactly a quarter of a beat's frames apart: no block rounding.
TEST_F(OfflineRenderTest, SteadyEighthsAreExactlyEvenlySpaced) {
    const struct { float tempo; uint64_t gap; } cases[] = {{0.4f, 12000}, {1.0f, 6000}, {0.1f, 24000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        PunchCard card;
        card.present = true;
        card.settings.hasSettings = true;
        card.settings.tempoNormalized = c.tempo;
        card.settings.sequenceLength = 16;
        card.settings.lineVolumes[0] = 1.0f;
        card.settings.instrumentEnabled[0] = true;
        for (std::size_t step = 0; step < 16; step += 2) card.grid[0][step] = true;
        const std::set<uint64_t> onsets = SoundingFrames(RenderClicks(card, 6 * kOutputRate));
        ASSERT_GT(onsets.size(), 10u);
        EXPECT_EQ(*onsets.begin(), 0u) << "the press sounds step 0 on the first frame";
        for (auto it = std::next(onsets.begin()); it != onsets.end(); ++it) EXPECT_EQ(*it - *std::prev(it), c.gap);
    }
}

TEST_F(OfflineRenderTest, FactoryRhythmsSoundExactlyOnTheirOwnGrids) {
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        SCOPED_TRACE(testing::kFactoryRhythms[slot].title);
        auto card = ParseCardFile(platform::ReadWholeFile(CardFilePath(testing::kFactoryFolder, slot)).bytes);
        ASSERT_TRUE(card);
        card->settings.effectEnabled = false;  // the reverb would smear the clicks
        const uint64_t frames = 8 * kOutputRate;
        const std::set<uint64_t> expected = Expected(*card, frames);
        ASSERT_GE(expected.size(), 12u);
        EXPECT_EQ(SoundingFrames(RenderClicks(*card, frames)), expected);
    }
}

// Whole bars of 16 steps, whatever the card's length: the render ends on the frame the next
// bar's first step would sound on, so the file loops seamlessly, and every step in it sounds
// on the nearest frame to k steps from frame 0. Knob settings are floats, so the tempo
// actually set is a hair off the round one; both must give the same frames.
TEST_F(OfflineRenderTest, WholeBarsEndWhereTheNextBarStartsWithEveryStepOnItsFrame) {
    constexpr uint64_t kBars = 3;
    for (const double bpm : {40.0, 120.0, 133.0, 240.0}) {
        // Lengths the panel offers: 13 is none (a card's 13 becomes 16), 15 and 5 are odd.
        for (const uint64_t length : {5u, 12u, 15u, 16u}) {
            SCOPED_TRACE(::testing::Message() << bpm << " BPM, " << length << " steps");
            PunchCard card;
            card.present = true;
            card.settings.hasSettings = true;
            card.settings.tempoNormalized = static_cast<float>((bpm - 40.0) / 200.0);
            card.settings.sequenceLength = length;
            card.settings.lineVolumes[1] = 1.0f;
            card.settings.instrumentEnabled[1] = true;
            // Two steps in a row, one inside and the pattern's last: the wrap shows. Step 15
            // is past the shorter lengths and must never sound there.
            for (const std::size_t column : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{length - 1}, std::size_t{15}}) {
                card.grid[1][column] = true;
            }
            const auto machine = ClickMachine();
            render::InsertCard(*machine, card);
            const double setBpm = machine->sequencer.panel.tempoBpm;
            ASSERT_EQ(machine->sequencer.transport.sequenceLength, length);
            ASSERT_NEAR(setBpm, bpm, 1e-5);
            ASSERT_EQ(setBpm, testing::CardBpm(card));
            render::RenderRequest request;
            request.bars = kBars;
            const render::RenderLength bars =
                render::RenderFrames(request, kOutputRate, render::RunFramesPerStep(*machine));
            ASSERT_TRUE(bars.ok) << bars.error;
            const double framesPerStep = 48000.0 * 60.0 / (4.0 * bpm);
            EXPECT_EQ(bars.frames, static_cast<uint64_t>(std::llround(kBars * 16 * framesPerStep)));
            EXPECT_EQ(bars.frames, testing::StepFrame(kBars * 16, testing::FramesPerSixteenth(setBpm)));

            render::PressRun(*machine);
            const std::vector<int16_t> samples = render::RenderRunningMachine(*machine, bars.frames);
            ASSERT_EQ(samples.size(), 2 * bars.frames);
            std::set<uint64_t> expected;
            for (uint64_t k = 0; k < kBars * 16; ++k) {
                const uint64_t column = k % length;
                if (column == 0 || column == 1 || column == 4 || column == length - 1) {
                    expected.insert(static_cast<uint64_t>(std::llround(static_cast<double>(k) * framesPerStep)));
                }
            }
            EXPECT_EQ(SoundingFrames(samples), expected);
            EXPECT_EQ(SoundingFrames(samples), Expected(card, bars.frames));
        }
    }
}

TEST_F(OfflineRenderTest, APartialLastBlockIsRenderedToTheExactLength) {
    auto card = ParseCardFile(render::kDemoCardText);
    ASSERT_TRUE(card);
    EXPECT_EQ(RenderClicks(*card, 1000).size(), 2000u);
}

// Two machines in one process share nothing that plays: rendered on two threads at once,
// each gives exactly the bytes its card gives alone. With the real instruments and the
// reverb, so every part of the sound path has state to keep apart.
TEST(TwoMachinesTest, RenderOnTwoThreadsAtOnceExactlyAsEachAlone) {
    auto first = ParseCardFile(platform::ReadWholeFile(CardFilePath(testing::kFactoryFolder, 0)).bytes);
    auto second = ParseCardFile(platform::ReadWholeFile(CardFilePath(testing::kFactoryFolder, 7)).bytes);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->settings.effectEnabled && second->settings.effectEnabled);
    ASSERT_NE(first->settings.tempoNormalized, second->settings.tempoNormalized);
    constexpr uint64_t kFrames = 3 * kOutputRate;

    const auto renderAlone = [](const PunchCard& card) {
        const auto machine = std::make_unique<render::RenderMachine>();
        LoadInstruments(machine->sound);
        render::StartMachineWithCard(*machine, card);
        return render::RenderRunningMachine(*machine, kFrames);
    };
    const std::vector<int16_t> firstAlone = renderAlone(*first);
    const std::vector<int16_t> secondAlone = renderAlone(*second);
    ASSERT_NE(firstAlone, secondAlone);

    std::vector<int16_t> firstTogether;
    std::vector<int16_t> secondTogether;
    {
        std::thread a([&] { firstTogether = renderAlone(*first); });
        std::thread b([&] { secondTogether = renderAlone(*second); });
        a.join();
        b.join();
    }
    EXPECT_TRUE(firstTogether == firstAlone) << "the first card's render changed beside the second";
    EXPECT_TRUE(secondTogether == secondAlone) << "the second card's render changed beside the first";
}

}  // namespace
}  // namespace quillmark
