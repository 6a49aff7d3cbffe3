/*
 * Plays small synthetic samples through the engine and checks the 16-bit output and the voice
 * slots against the mixing rules. A test adds samples, triggers voices by the returned index and
 * renders; voices carry over from one render to the next, so the order of calls is part of what is
 * checked. Silence detection is switched off where raw mixing is under test and set up explicitly
 * where the freeing of quiet voices is. Output is interleaved stereo, so frame f sits at 2 * f and
 * 2 * f + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AudioEngine.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

using testing::MakeConstant;
using testing::MakeMono;
using testing::MakeRamp;
using testing::MakeSample;
using testing::Render;

// An engine that renders at 48 kHz with silence detection off, so tests see raw mixing.
class Mixer : public ::testing::Test {
protected:
    Mixer() { engine.SetAutoStop(false, 0.00001f, 100, 50); }
    AudioEngine engine;
};

TEST_F(Mixer, IdleEngineRendersExactZeros) {
    const auto out = Render(engine, 512);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(Mixer, OutputScalesClampsAndTruncates) {
    struct Case {
        float value;
        float gain;
        int16_t expected;
    };
    // Expected is value times gain, clamped to -1 to 1, times 32767, with the fraction dropped:
    // 0.5 gives 16383.5 and so 16383, and 0.25 at gain 0.5 gives 4095.875 and so 4095.
    const Case cases[] = {
        {1.0f, 1.0f, 32767},     {-1.0f, 1.0f, -32767},  // never -32768
        {0.99999f, 1.0f, 32766},                          // truncation, not rounding
        {-0.99999f, 1.0f, -32766},                        // toward zero
        {0.8f, 2.0f, 32767},     {-0.8f, 2.0f, -32767},  // clipped
        {0.5f, 1.0f, 16383},     {0.25f, 0.5f, 4095},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, since a voice left over from the case before would add to
        // the sum.
        AudioEngine e;
        e.SetAutoStop(false, 0.0f, 0, 0);
        const int32_t index = e.AddSample(MakeConstant(48000, 64, c.value));
        e.TriggerVoice(index, c.gain);
        const auto out = Render(e, 8);
        EXPECT_EQ(out[0], c.expected) << c.value << " x " << c.gain;
        EXPECT_EQ(out[1], c.expected) << c.value << " x " << c.gain;
    }
}

TEST_F(Mixer, MasterVolumeScalesAndClamps) {
    const int32_t index = engine.AddSample(MakeConstant(48000, 64, 0.5f));
    engine.SetMasterVolume(0.5f);
    engine.TriggerVoice(index, 1.0f);
    // 0.5 * 0.5 * 32767 = 8191.75, cut to 8191. The same voice goes on sounding in the two renders
    // below, which use 12 of its 64 frames in all.
    EXPECT_EQ(Render(engine, 4)[0], 8191);
    engine.SetMasterVolume(3.0f);  // clamped to 1
    EXPECT_EQ(Render(engine, 4)[0], 16383);
    engine.SetMasterVolume(-1.0f);  // clamped to 0
    EXPECT_EQ(Render(engine, 4)[0], 0);
}

TEST_F(Mixer, SourceRateSetsTheReadStep) {
    // 96 kHz: every second source frame, ceil(N / 2) output frames.
    {
        AudioEngine e;
        e.SetAutoStop(false, 0.0f, 0, 0);
        e.TriggerVoice(e.AddSample(MakeRamp(96000, 7, 0.1f)), 1.0f);
        const auto out = Render(e, 6);
        // Reading source frames 0, 2, 4 and 6 gives 0, 0.2, 0.4 and 0.6; position 8 is past the
        // seven frames, so the rest is zero.
        const int16_t expected[] = {0, 6553, 13106, 19660, 0, 0};
        for (int f = 0; f < 6; ++f) {
            EXPECT_EQ(out[2 * f], expected[f]) << "96 kHz frame " << f;
            // The ramp has the negated left channel on the right, so swapped or merged channels
            // would show up here.
            EXPECT_EQ(out[2 * f + 1], -expected[f]) << "96 kHz frame " << f;
        }
    }
    // 48 kHz: every frame once.
    {
        AudioEngine e;
        e.SetAutoStop(false, 0.0f, 0, 0);
        e.TriggerVoice(e.AddSample(MakeRamp(48000, 3, 0.25f)), 1.0f);
        const auto out = Render(e, 4);
        const int16_t expected[] = {0, 8191, 16383, 0};
        for (int f = 0; f < 4; ++f) EXPECT_EQ(out[2 * f], expected[f]) << "48 kHz frame " << f;
    }
    // 44.1 kHz: neighbours interpolated; the last frame interpolates with itself.
    {
        AudioEngine e;
        e.SetAutoStop(false, 0.0f, 0, 0);
        e.TriggerVoice(e.AddSample(MakeMono(44100, {0.0f, 0.5f, 1.0f})), 1.0f);
        const auto out = Render(e, 5);
        // The step is 0.91875, so the five positions are 0, 0.91875, 1.8375, 2.75625 and 3.675;
        // the last lies beyond source frame 2 and yields zero.
        const double step = 44100.0 / 48000.0;
        for (int f = 0; f < 5; ++f) {
            const double position = step * f;
            const auto i = static_cast<std::size_t>(position);
            float value = 0.0f;
            if (i < 3) {
                const float src[] = {0.0f, 0.5f, 1.0f};
                const std::size_t j = std::min<std::size_t>(i + 1, 2);
                const auto t = static_cast<float>(position - static_cast<double>(i));
                value = src[i] + (src[j] - src[i]) * t;
            }
            EXPECT_EQ(out[2 * f], static_cast<int16_t>(static_cast<double>(value) * 32767.0))
                << "44.1 kHz frame " << f;
        }
        EXPECT_EQ(out[2 * 3], 32767) << "position 2.76 reads the last frame with itself";
        EXPECT_EQ(out[2 * 4], 0) << "played out";
    }
}

TEST_F(Mixer, VoicesOfTheSameSampleSum) {
    const int32_t index = engine.AddSample(MakeConstant(48000, 64, 0.25f));
    engine.TriggerVoice(index, 1.0f);
    engine.TriggerVoice(index, 1.0f);
    EXPECT_EQ(Render(engine, 2)[0], 16383);
    EXPECT_EQ(engine.ActiveVoiceCount(), 2);
}

TEST_F(Mixer, TheSixtyFifthTriggerStealsSlotZero) {
    const int32_t quiet = engine.AddSample(MakeConstant(48000, 100000, 0.001f));
    const int32_t loud = engine.AddSample(MakeConstant(48000, 100000, 0.5f));
    // Fills every slot, so no free one is left for the trigger after the render.
    for (int i = 0; i < kVoiceCount; ++i) engine.TriggerVoice(quiet, 1.0f);
    Render(engine, 16);  // slot 0 is now the oldest voice, 16 frames in
    engine.TriggerVoice(loud, 1.0f);
    const Voice slot0 = engine.VoiceAt(0);
    EXPECT_EQ(slot0.sampleIndex, loud);
    // Still 0, because nothing has been rendered since the steal.
    EXPECT_EQ(slot0.position, 0.0);
    EXPECT_EQ(engine.VoiceAt(63).sampleIndex, quiet);
    // A 66th trigger replaces slot 0 again, even though it started last.
    engine.TriggerVoice(quiet, 1.0f);
    EXPECT_EQ(engine.VoiceAt(0).sampleIndex, quiet);
    EXPECT_EQ(engine.ActiveVoiceCount(), 64);
}

TEST_F(Mixer, NegativeGainOccupiesASlotSilently) {
    const int32_t index = engine.AddSample(MakeConstant(48000, 64, 0.9f));
    engine.TriggerVoice(index, -0.5f);
    EXPECT_EQ(engine.ActiveVoiceCount(), 1);
    // The clamp to 0 already happens at the trigger, before any rendering.
    EXPECT_EQ(engine.VoiceAt(0).gain, 0.0f);
    EXPECT_EQ(Render(engine, 4)[0], 0);
}

TEST_F(Mixer, TriggersOutsideTheStoreAreIgnored) {
    engine.AddSample(MakeConstant(48000, 64, 0.5f));
    // With one sample stored, 0 is the only valid index, and 1 is the first one past the end.
    for (int32_t index : {-1, 1, 2, 1000}) engine.TriggerVoice(index, 1.0f);
    EXPECT_EQ(engine.ActiveVoiceCount(), 0);
    EXPECT_EQ(Render(engine, 4)[0], 0);
}

// Silence detection at 48 kHz: 2 400 frames of age and 4 800 silent frames free a voice.
TEST(SilenceDetection, FreesAQuietVoiceAfterHoldAndMinimumAge) {
    struct Case {
        const char* what;
        std::size_t loudFrames;  // then silence
        uint32_t expectedFreedAfter;
    };
    // The silence has to last 100 ms, or 4 800 frames, counted from the last loud frame: 1 000 + 4
    // 800 = 5 800.
    const Case cases[] = {
        {"silent from the start", 0, 4800},   // age 2 400 reached long before
        {"loud for 1 000 frames", 1000, 5800},
        {"loud for 3 000 frames", 3000, 7800},
    };
    for (const Case& c : cases) {
        AudioEngine engine;
        engine.SetAutoStop(true, 0.00001f, 100, 50);
        std::vector<float> frames(48000, 0.00001f);  // at the threshold counts as silent
        std::fill_n(frames.begin(), c.loudFrames, 0.5f);
        engine.TriggerVoice(engine.AddSample(MakeMono(48000, frames)), 1.0f);
        uint32_t rendered = 0;
        // Renders one frame at a time so that the count is exact; the limit of 48 000 ends the
        // loop if the voice is never freed.
        while (engine.ActiveVoiceCount() == 1 && rendered < 48000) {
            Render(engine, 1);
            ++rendered;
        }
        EXPECT_EQ(rendered, c.expectedFreedAfter) << c.what;
        // At 48 kHz each rendered frame moves the position by one, except the last: a voice freed
        // after 4 800 frames stands at 4 799.
        EXPECT_EQ(engine.VoiceAt(0).position, c.expectedFreedAfter - 1.0)
            << c.what << ": the freeing frame does not advance";
    }
}

TEST(SilenceDetection, MinimumAgeHoldsAShortSilentStart) {
    AudioEngine engine;
    engine.SetAutoStop(true, 0.00001f, 10, 50);  // 480 silent frames, but 2 400 of age
    engine.TriggerVoice(engine.AddSample(MakeConstant(48000, 48000, 0.0f)), 1.0f);
    // One frame short of the minimum age of 2 400, though the silence limit was already met at
    // 480; the next frame frees the voice.
    Render(engine, 2399);
    EXPECT_EQ(engine.ActiveVoiceCount(), 1);
    Render(engine, 1);
    EXPECT_EQ(engine.ActiveVoiceCount(), 0);
}

TEST(SilenceDetection, OffKeepsAQuietVoicePlaying) {
    AudioEngine engine;
    engine.SetAutoStop(false, 0.00001f, 100, 50);
    engine.TriggerVoice(engine.AddSample(MakeConstant(48000, 48000, 0.0f)), 1.0f);
    // Well past the 4 800 frames that would free the voice with detection on, yet short of the
    // sample's 48 000, so it cannot have played out.
    Render(engine, 20000);
    EXPECT_EQ(engine.ActiveVoiceCount(), 1);
}

TEST_F(Mixer, MuteFreezesVoicesAndDropsTriggers) {
    // A ramp makes the position audible: the first frame after unmuting has to be source frame
    // 100, 0.01 * 32767 = 327.67, cut to 327.
    const int32_t index = engine.AddSample(MakeRamp(48000, 10000, 0.0001f));
    engine.TriggerVoice(index, 1.0f);
    Render(engine, 100);
    const double before = engine.VoiceAt(0).position;
    engine.SetMuted(true);
    engine.TriggerVoice(index, 1.0f);  // dropped, not deferred
    const auto muted = Render(engine, 512);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(engine.VoiceAt(0).position, before);
    EXPECT_EQ(engine.ActiveVoiceCount(), 1);
    engine.SetMuted(false);
    const auto resumed = Render(engine, 1);
    EXPECT_EQ(resumed[0], static_cast<int16_t>(static_cast<double>(100 * 0.0001f) * 32767.0));
}

TEST_F(Mixer, StopAllWaitsForTheNextBlockEvenWhenMuted) {
    const int32_t index = engine.AddSample(MakeConstant(48000, 10000, 0.5f));
    engine.TriggerVoice(index, 1.0f);
    engine.TriggerVoice(index, 1.0f);
    engine.SetMuted(true);
    engine.RequestStopAll();
    EXPECT_EQ(engine.ActiveVoiceCount(), 2) << "served by the next block, not at once";
    Render(engine, 16);
    EXPECT_EQ(engine.ActiveVoiceCount(), 0);
    // A freed slot is reset to no sample and zero gain, not just marked inactive.
    const Voice freed = engine.VoiceAt(1);
    EXPECT_EQ(freed.sampleIndex, -1);
    EXPECT_EQ(freed.gain, 0.0f);
    engine.SetMuted(false);
    EXPECT_EQ(Render(engine, 4)[0], 0);
    engine.TriggerVoice(index, 1.0f);  // a request is served once
    EXPECT_EQ(Render(engine, 4)[0], 16383);
}

TEST(ReverbSend, OnlyTheFirstThirtyTwoSamplesReachTheReverb) {
    // A sample at index 31 is heard through the reverb; at index 32 it never is.
    for (const int32_t target : {31, 32}) {
        AudioEngine engine;
        engine.SetAutoStop(false, 0.0f, 0, 0);
        engine.PrepareReverb(48000.0);
        // The silent one-frame fillers only push the index of the sample under test up to the
        // target.
        for (int32_t i = 0; i < target; ++i) engine.AddSample(MakeConstant(48000, 1, 0.0f));
        const int32_t index = engine.AddSample(MakeConstant(48000, 100, 0.5f));
        ASSERT_EQ(index, target);
        // Covers 0 to 39, so that a send level never set cannot be the reason why index 32 stays
        // dry.
        for (uint32_t s = 0; s < 40; ++s) engine.SetSend(s, 1.0f);
        engine.SetReturn(1.0f);
        engine.SetReverbEnabled(true);
        engine.TriggerVoice(index, 1.0f);
        // Uses up exactly the sample's 100 frames, so whatever sounds in the following 4 000 comes
        // from the reverb alone.
        Render(engine, 100);  // the dry sound
        const auto tail = Render(engine, 4000);
        const bool wet = std::any_of(tail.begin(), tail.end(), [](int16_t v) { return v != 0; });
        EXPECT_EQ(wet, target < kSendCount) << "sample index " << target;
    }
}

TEST(ReverbSend, SendLevelsMatterOnlyWhileTheReverbIsOn) {
    // The two runs differ only in the enabled flag. The send is 1 in both, so a silent tail with
    // the reverb off shows that the level alone has no effect.
    auto renderTail = [](bool enabled) {
        AudioEngine engine;
        engine.SetAutoStop(false, 0.0f, 0, 0);
        engine.PrepareReverb(48000.0);
        const int32_t index = engine.AddSample(MakeConstant(48000, 100, 0.5f));
        engine.SetSend(static_cast<uint32_t>(index), 1.0f);
        engine.SetReturn(1.0f);
        engine.SetReverbEnabled(enabled);
        engine.TriggerVoice(index, 1.0f);
        Render(engine, 100);
        return Render(engine, 4000);
    };
    const auto off = renderTail(false);
    const auto on = renderTail(true);
    EXPECT_TRUE(std::all_of(off.begin(), off.end(), [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::any_of(on.begin(), on.end(), [](int16_t v) { return v != 0; }));
}

}  // namespace
}  // namespace quillmark
