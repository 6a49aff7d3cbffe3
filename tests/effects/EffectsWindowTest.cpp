/*
 * Drives the effects controller against a real AudioEngine and checks what reaches the view and
 * the engine. Selecting a preset sets the engine's reverb values and refreshes the view from them,
 * while values set on the engine directly show after SyncFromEngine. The fixture's tests share
 * that binding; the last two do without an engine, one to leave the window unattached, the other
 * to check the scaling to slider positions.
 */
#include <gtest/gtest.h>

#include <array>

#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"

namespace quillmark {
namespace {

// An engine as start-up leaves it: preset 0, reverb off, sends 0; the controller bound to it.
class EffectsControllerTest : public ::testing::Test {
protected:
    // The engine is attached first so that the preset reaches it. The switch is then set on the
    // engine itself, so the view needs the closing sync to agree.
    EffectsControllerTest() {
        AttachEngine(effects, &engine);
        SelectPreset(effects, 0);
        engine.SetReverbEnabled(false);
        SyncFromEngine(effects);
    }

    // effects keeps a pointer to engine, so engine is declared first and destroyed last.
    AudioEngine engine;
    EffectsWindow effects;
};

TEST_F(EffectsControllerTest, PresetsMoveTheParameterSlidersAndCaptions) {
    const struct {
        int32_t preset;
        // In the order of the captions. The first four are percentages and the last is half the
        // milliseconds, so preset 3's 32 ms stands at 16.
        std::array<int32_t, 5> positions;
        std::u16string_view roomCaption, dampingCaption, widthCaption;
    } cases[] = {
        {0, {20, 42, 58, 92, 2}, u"Room Size", u"Damping", u"Stereo Width"},
        {1, {24, 62, 48, 100, 5}, u"Room Size", u"Warm Tone", u"Stereo Width"},
        {2, {34, 92, 42, 100, 13}, u"Hall Size", u"Damping", u"Stereo Width"},
        {3, {38, 97, 58, 88, 16}, u"Reverb Tail", u"Vintage Tone", u"Stereo Spread"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        SelectPreset(effects, c.preset);
        EXPECT_EQ(CurrentPreset(effects), c.preset);
        EXPECT_EQ(effects.view.parameterPositions, c.positions);
        EXPECT_EQ(effects.view.text->parameterCaptions[0], u"Return");
        EXPECT_EQ(effects.view.text->parameterCaptions[1], c.roomCaption);
        EXPECT_EQ(effects.view.text->parameterCaptions[2], c.dampingCaption);
        EXPECT_EQ(effects.view.text->parameterCaptions[3], c.widthCaption);
        EXPECT_EQ(effects.view.text->parameterCaptions[4], u"Pre-Delay");
    }
    EXPECT_EQ(effects.view.text->description,
              u"A dark, enveloping tail for organs and vintage electronic instruments.");
}

TEST_F(EffectsControllerTest, PresetIndexIsClampedBeforeItIsApplied) {
    SelectPreset(effects, 9);
    EXPECT_EQ(CurrentPreset(effects), 3);
    EXPECT_FLOAT_EQ(engine.GetReturn(), 0.38f);
    EXPECT_FLOAT_EQ(engine.GetPreDelay(), 32.0f);
    SelectPreset(effects, -1);
    EXPECT_EQ(CurrentPreset(effects), 0);
    EXPECT_FLOAT_EQ(engine.GetRoomSize(), 0.42f);
}

TEST_F(EffectsControllerTest, APresetLeavesTheSwitchAndTheSendsAlone) {
    engine.SetReverbEnabled(true);
    engine.SetSend(3, 0.5f);
    engine.SetSend(11, 1.0f);
    // The engine was changed above without a sync, so the 50 and 100 in the view show that
    // selecting a preset refreshes the switch and the sends as well.
    SelectPreset(effects, 2);
    EXPECT_TRUE(engine.IsReverbEnabled());
    EXPECT_FLOAT_EQ(engine.GetSend(3), 0.5f);
    EXPECT_TRUE(effects.view.reverbEnabled);
    EXPECT_EQ(effects.view.sendPositions, (std::array<int32_t, 12>{0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 100}));
}

TEST_F(EffectsControllerTest, SyncShowsWhatTheEngineHolds) {
    engine.SetPreDelay(74.0f);
    engine.SetReturn(0.346f);
    engine.SetSend(0, 0.344f);
    SyncFromEngine(effects);
    EXPECT_EQ(effects.view.parameterPositions[4], 37);
    EXPECT_EQ(effects.view.parameterPositions[0], 35);
    EXPECT_EQ(effects.view.sendPositions[0], 34);
}

TEST(EffectsController, WithoutAnEngineOnlyThePresetAndItsCaptionsChange) {
    EffectsWindow effects;
    SelectPreset(effects, 2);
    EXPECT_EQ(CurrentPreset(effects), 2);
    EXPECT_EQ(effects.view.text->parameterCaptions[1], u"Hall Size");
    EXPECT_EQ(effects.view.parameterPositions, (std::array<int32_t, 5>{}));
    // With nothing attached, a sync leaves the positions as they were.
    SyncFromEngine(effects);
    EXPECT_EQ(effects.view.parameterPositions, (std::array<int32_t, 5>{}));
}

TEST(EffectsController, SliderPositionsRoundLevelsAndTruncatePreDelays) {
    const std::pair<float, int32_t> levels[] = {{0.0f, 0}, {0.344f, 34}, {0.346f, 35}, {1.0f, 100},
                                                {1.2f, 100}, {-0.1f, 0}};
    for (auto [level, position] : levels) EXPECT_EQ(LevelSliderPosition(level), position) << level;
    // Two milliseconds make one step and the half is dropped: 75 / 2 = 37.5 gives 37, where
    // rounding would give 38. Values outside 0 to 200 stop at the ends.
    const std::pair<float, int32_t> delays[] = {{5.0f, 2}, {74.0f, 37}, {75.0f, 37}, {200.0f, 100},
                                                {250.0f, 100}, {-3.0f, 0}};
    for (auto [ms, position] : delays) EXPECT_EQ(PreDelaySliderPosition(ms), position) << ms;
}

}  // namespace
}  // namespace quillmark
