/*
 * Checks the reverb controls of AudioEngine in two ways: by reading back what the setters and
 * presets store, and by listening to a tail. The listening tests share a fixture whose constructor
 * plays one sample into the reverb until its voice is over, so each of them starts with nothing
 * but the tail sounding. They then work the switch, render on and ask whether the samples are all
 * zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/AudioEngine.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

using testing::MakeConstant;
using testing::Render;

TEST(ReverbSettings, SettersClampIntoTheirRanges) {
    AudioEngine engine;
    engine.SetSend(3, 1.7f);
    EXPECT_EQ(engine.GetSend(3), 1.0f);
    engine.SetSend(4, -0.5f);
    EXPECT_EQ(engine.GetSend(4), 0.0f);
    engine.SetSend(32, 0.5f);  // beyond the last send: ignored
    engine.SetSend(1000, 0.5f);
    // Reading every send back shows that the two writes past the end landed in no other slot. Send
    // 4 holds 0 because -0.5 was clamped up.
    for (uint32_t i = 0; i < kSendCount; ++i) {
        EXPECT_EQ(engine.GetSend(i), i == 3 ? 1.0f : 0.0f) << i;
    }
    engine.SetPreDelay(250.0f);
    EXPECT_EQ(engine.GetPreDelay(), 200.0f);
    engine.SetPreDelay(-3.0f);
    EXPECT_EQ(engine.GetPreDelay(), 0.0f);
    engine.SetReturn(2.0f);
    EXPECT_EQ(engine.GetReturn(), 1.0f);
    engine.SetRoomSize(-1.0f);
    EXPECT_EQ(engine.GetRoomSize(), 0.0f);
    engine.SetDamping(1.5f);
    EXPECT_EQ(engine.GetDamping(), 1.0f);
    engine.SetWidth(0.25f);
    EXPECT_EQ(engine.GetWidth(), 0.25f);
}

TEST(ReverbSettings, PresetsSetEverySoundParameterAndClampTheirIndex) {
    struct Case {
        int32_t index;
        float returnLevel, room, damping, width, preDelay;
    };
    const Case cases[] = {
        {0, 0.20f, 0.42f, 0.58f, 0.92f, 5.0f},  {1, 0.24f, 0.62f, 0.48f, 1.00f, 10.0f},
        {2, 0.34f, 0.92f, 0.42f, 1.00f, 26.0f}, {3, 0.38f, 0.97f, 0.58f, 0.88f, 32.0f},
        {9, 0.38f, 0.97f, 0.58f, 0.88f, 32.0f}, {-1, 0.20f, 0.42f, 0.58f, 0.92f, 5.0f},
    };
    for (const Case& c : cases) {
        // A new engine per case, so a value the preset fails to set can't be left over from the
        // case before.
        AudioEngine engine;
        engine.SetSend(0, 0.7f);
        engine.SetReverbEnabled(true);
        engine.ApplyReverbPreset(c.index);
        EXPECT_EQ(engine.GetReturn(), c.returnLevel) << c.index;
        EXPECT_EQ(engine.GetRoomSize(), c.room) << c.index;
        EXPECT_EQ(engine.GetDamping(), c.damping) << c.index;
        EXPECT_EQ(engine.GetWidth(), c.width) << c.index;
        EXPECT_EQ(engine.GetPreDelay(), c.preDelay) << c.index;
        EXPECT_EQ(engine.ReverbWet(), 1.0f) << c.index;
        EXPECT_TRUE(engine.IsReverbEnabled()) << "a preset leaves the switch alone";
        EXPECT_EQ(engine.GetSend(0), 0.7f) << "a preset leaves the sends alone";
    }
    EXPECT_STREQ(kReverbPresets[2].name, "CONCERT HALL");
}

// A voice feeding the reverb at full send, then left to ring.
class RingingReverb : public ::testing::Test {
protected:
    RingingReverb() {
        engine.SetAutoStop(false, 0.0f, 0, 0);
        engine.PrepareReverb(48000.0);
        engine.ApplyReverbPreset(3);
        // Has to follow the preset, which would put the return back to 0.38.
        engine.SetReturn(1.0f);
        const int32_t index = engine.AddSample(MakeConstant(48000, 2000, 0.5f));
        engine.SetSend(static_cast<uint32_t>(index), 1.0f);
        engine.SetReverbEnabled(true);
        engine.TriggerVoice(index, 1.0f);
        Render(engine, 4096);  // the voice has played out; only the tail is left
    }
    // Render fills its buffer with 12345 beforehand, so samples the engine leaves unwritten count
    // as sound. An empty vector counts as silent.
    static bool Silent(const std::vector<int16_t>& v) {
        return std::all_of(v.begin(), v.end(), [](int16_t s) { return s == 0; });
    }
    AudioEngine engine;
};

TEST_F(RingingReverb, SwitchingOffAndOnCutsTheTail) {
    ASSERT_FALSE(Silent(Render(engine, 512)));
    // Nothing is rendered between the two calls, so switching has to clear the tail by itself. The
    // full second rendered next would bring out what was left in a delay line.
    engine.SetReverbEnabled(false);
    engine.SetReverbEnabled(true);
    EXPECT_TRUE(Silent(Render(engine, 48000)));
}

TEST_F(RingingReverb, SwitchingOnTwiceKeepsTheTail) {
    engine.SetReverbEnabled(true);
    EXPECT_FALSE(Silent(Render(engine, 512)));
}

TEST_F(RingingReverb, ATailIsNotHeardWhileOff) {
    engine.SetReverbEnabled(false);
    EXPECT_TRUE(Silent(Render(engine, 4096)));
}

}  // namespace
}  // namespace quillmark
