// OpenOutput and CloseOutput over the headless device: the order of opening and closing, the
// frames a pull renders, silencing at close, failures, and the stream at every device period.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/output/OutputFixtures.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;
using platform::AudioOutputStatus;
using testing::AllZero;
using testing::LoadTestInstruments;
using testing::TwinStream;

constexpr double kStep96k = 2.0;  // source frames per output frame of the 96 kHz instrument

class WaveOutput : public ::testing::Test {
protected:
    WaveOutput() {
        headless::ResetHeadlessAudio();
        LoadTestInstruments(engine);
    }
    ~WaveOutput() override {
        engine.CloseOutput();
        headless::ResetHeadlessAudio();
    }

    AudioEngine engine;
};

TEST_F(WaveOutput, OpeningTwiceClosesTheFirstDeviceFirst) {
    ASSERT_TRUE(engine.OpenOutput());
    ASSERT_TRUE(engine.OpenOutput());

    const auto record = headless::HeadlessAudioRecordNow();
    EXPECT_EQ(record.opens, 2);
    EXPECT_EQ(record.closes, 1);
    EXPECT_EQ(record.mostOpenDevices, 1);
    EXPECT_TRUE(engine.IsOutputOpen());
    EXPECT_TRUE(headless::HeadlessAudioRunning());
    EXPECT_EQ(record.lastRequest.sampleRate, 48000u);
    EXPECT_EQ(record.lastRequest.periodFrames, 512u);
    EXPECT_EQ(record.lastRequest.bufferCount, 4u);
}

TEST_F(WaveOutput, ClosingWhenNothingIsOpenLeavesTheVoicesAlone) {
    engine.TriggerVoice(0, 0.7f);
    engine.TriggerVoice(1, 0.3f);
    const Voice before = engine.VoiceAt(1);

    engine.CloseOutput();

    EXPECT_EQ(engine.ActiveVoiceCount(), 2);
    const Voice after = engine.VoiceAt(1);
    EXPECT_TRUE(after.active);
    EXPECT_EQ(after.sampleIndex, before.sampleIndex);
    EXPECT_EQ(after.gain, before.gain);
    EXPECT_EQ(headless::HeadlessAudioRecordNow().closes, 0);
}

TEST_F(WaveOutput, OpeningRendersNothingAndEachPullRendersExactlyItsFrames) {
    engine.TriggerVoice(0, 1.0f);
    ASSERT_TRUE(engine.OpenOutput());
    EXPECT_EQ(headless::HeadlessAudioRecordNow().fillCalls, 0);
    EXPECT_EQ(engine.VoiceAt(0).position, 0.0);
    EXPECT_EQ(engine.RenderedFrameCount(), 0u);

    // Whatever a pull asks for is rendered then, and not a frame more.
    uint64_t pulled = 0;
    for (const uint32_t frames : {100u, 1u, 1000u, 512u, 7u}) {
        headless::PullHeadlessAudio(frames);
        pulled += frames;
        EXPECT_EQ(engine.VoiceAt(0).position, kStep96k * static_cast<double>(pulled)) << frames;
        EXPECT_EQ(engine.RenderedFrameCount(), pulled) << frames;
    }
}

TEST_F(WaveOutput, ClosingSilencesEveryVoiceAndKeepsStoreAndSettings) {
    engine.TriggerVoice(0, 0.9f);
    engine.TriggerVoice(2, 0.4f);
    ASSERT_TRUE(engine.OpenOutput());
    headless::PullHeadlessAudioPeriods(3);
    const Voice before = engine.VoiceAt(1);

    engine.CloseOutput();

    EXPECT_FALSE(engine.IsOutputOpen());
    EXPECT_FALSE(headless::HeadlessAudioRunning());
    EXPECT_EQ(headless::HeadlessAudioRecordNow().closes, 1);
    EXPECT_EQ(engine.ActiveVoiceCount(), 0);
    const Voice after = engine.VoiceAt(1);
    EXPECT_EQ(after.sampleIndex, before.sampleIndex);
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.gain, before.gain);
    EXPECT_EQ(engine.SampleCount(), 3);
    EXPECT_TRUE(engine.IsReverbEnabled());
    EXPECT_FLOAT_EQ(engine.GetSend(0), 0.6f);
    EXPECT_FLOAT_EQ(engine.GetReturn(), 0.5f);
    EXPECT_EQ(engine.OutputPeriodFrames(), 0u);

    // Nothing is left in the way of a new trigger or a new output.
    engine.TriggerVoice(0, 1.0f);
    EXPECT_EQ(engine.ActiveVoiceCount(), 1);
    EXPECT_TRUE(engine.OpenOutput());
}

TEST_F(WaveOutput, FillArrivingAfterCloseBeganIsIgnored) {
    engine.TriggerVoice(0, 1.0f);
    ASSERT_TRUE(engine.OpenOutput());
    ASSERT_FALSE(AllZero(headless::PullHeadlessAudio(512)));

    std::vector<int16_t> late;
    double positionBefore = -1.0;
    double positionAfter = -1.0;
    headless::SetHeadlessAudioCloseHook([&] {
        positionBefore = engine.VoiceAt(0).position;
        late = headless::PullHeadlessAudio(3 * kBlockFrames);
        positionAfter = engine.VoiceAt(0).position;
    });
    const int fillsBefore = headless::HeadlessAudioRecordNow().fillCalls;
    engine.CloseOutput();

    ASSERT_EQ(headless::HeadlessAudioRecordNow().fillCalls, fillsBefore + 1);  // it did arrive
    ASSERT_EQ(late.size(), 2u * 3 * kBlockFrames);
    EXPECT_TRUE(AllZero(late));
    EXPECT_EQ(positionAfter, positionBefore);
}

TEST_F(WaveOutput, RefusedOpenReturnsFalseAndTheEngineStaysUsable) {
    for (const AudioOutputStatus status :
         {AudioOutputStatus::noDevice, AudioOutputStatus::formatRefused, AudioOutputStatus::serverGone}) {
        headless::SetHeadlessAudioOpenResult(status);
        engine.TriggerVoice(0, 1.0f);
        const int active = engine.ActiveVoiceCount();

        EXPECT_FALSE(engine.OpenOutput()) << static_cast<int>(status);
        EXPECT_FALSE(engine.IsOutputOpen());
        EXPECT_EQ(engine.ActiveVoiceCount(), active);  // nothing was undone
        std::vector<int16_t> out(2 * kBlockFrames);
        engine.RenderBlock(out.data(), kBlockFrames);
        EXPECT_FALSE(AllZero(out));
        engine.CloseOutput();  // a no-op, as at program exit
        EXPECT_EQ(engine.ActiveVoiceCount(), active);
    }
    EXPECT_EQ(headless::HeadlessAudioRecordNow().opens, 0);

    headless::SetHeadlessAudioOpenResult(AudioOutputStatus::ok);
    EXPECT_TRUE(engine.OpenOutput());
    EXPECT_FALSE(headless::PullHeadlessAudio(256).empty());
}

TEST_F(WaveOutput, FailedStartClosesTheDeviceAndSilencesTheVoices) {
    headless::SetHeadlessAudioStartResult(AudioOutputStatus::serverGone);
    engine.TriggerVoice(0, 1.0f);

    EXPECT_FALSE(engine.OpenOutput());

    const auto record = headless::HeadlessAudioRecordNow();
    EXPECT_EQ(record.opens, 1);
    EXPECT_EQ(record.closes, 1);
    EXPECT_EQ(record.openDevices, 0);
    EXPECT_FALSE(engine.IsOutputOpen());
    EXPECT_EQ(engine.ActiveVoiceCount(), 0);
}

TEST_F(WaveOutput, ServerGoneMidStreamStillClosesNormally) {
    ASSERT_TRUE(engine.OpenOutput());
    headless::PullHeadlessAudioPeriods(2);
    headless::DropHeadlessAudioServer();
    EXPECT_TRUE(headless::PullHeadlessAudio(512).empty());
    engine.TriggerVoice(1, 1.0f);  // the machine plays on, unheard

    engine.CloseOutput();

    EXPECT_EQ(headless::HeadlessAudioRecordNow().closes, 1);
    EXPECT_EQ(engine.ActiveVoiceCount(), 0);
    EXPECT_TRUE(engine.OpenOutput());
}

// Whatever its period, the device hears the stream a render straight through gives, steps of
// the timeline on their frames; a press between two pulls starts on the first frame of the
// next, where a twin rendering straight through up to that frame starts it too.
class WaveOutputPeriod : public WaveOutput, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(WaveOutputPeriod, HearsTheStreamOfARenderStraightThrough) {
    const uint32_t period = GetParam();
    headless::SetHeadlessAudioPeriod(period);
    TwinStream twin;
    const auto playSteps = [](StepTimeline& t) {
        for (std::size_t step = 0; step < kTimelineSteps; ++step) {
            t.score.counts[step] = static_cast<uint8_t>(1 + step % 2);
            t.score.hits[step][0] = {static_cast<int32_t>(step % 3), 0.6f};
            t.score.hits[step][1] = {static_cast<int32_t>((step + 1) % 3), 0.3f};
        }
        SetTimelineTempo(t, 133.0);
        return StartTimeline(t);
    };
    engine.EditTimeline(playSteps);
    twin.engine->EditTimeline(playSteps);
    const auto twinUpTo = [&](uint64_t frames) { twin.RenderThrough(frames); };

    engine.TriggerVoice(0, 0.9f);  // before the output opens: heard from its first frame
    twin.engine->TriggerVoice(0, 0.9f);
    ASSERT_TRUE(engine.OpenOutput());
    EXPECT_EQ(engine.OutputPeriodFrames(), period);

    std::vector<int16_t> heard;
    uint64_t pulled = 0;
    const int32_t schedule[] = {1, 2, 0, 1, 2};
    for (uint32_t call = 0; pulled < 48 * kBlockFrames; ++call) {
        const std::vector<int16_t> one = headless::PullHeadlessAudio(period);
        ASSERT_EQ(one.size(), 2u * period);
        heard.insert(heard.end(), one.begin(), one.end());
        pulled += period;
        if (call % 7 == 3) {
            const int32_t index = schedule[(call / 7) % 5];
            const float gain = 0.5f + 0.05f * static_cast<float>(call % 5);
            twinUpTo(pulled);
            engine.TriggerVoice(index, gain);
            twin.engine->TriggerVoice(index, gain);
        }
    }
    twinUpTo(pulled);

    ASSERT_EQ(twin.samples.size(), heard.size());
    ASSERT_FALSE(AllZero(heard));
    EXPECT_GE(engine.TimelineFiguresNow().steps, 4u);
    const auto mismatch = std::mismatch(heard.begin(), heard.end(), twin.samples.begin());
    EXPECT_EQ(mismatch.first, heard.end())
        << "first difference at frame " << (mismatch.first - heard.begin()) / 2 << " of " << heard.size() / 2;
}

INSTANTIATE_TEST_SUITE_P(DevicePeriods, WaveOutputPeriod, ::testing::Values(512u, 256u, 128u, 1024u, 441u),
                         [](const auto& info) { return std::to_string(info.param) + "frames"; });

// A device thread pulling without pause while the GUI thread opens and closes: close must wait
// for a pull in progress, and no pull may render once the close began. Most telling under
// the address and thread sanitizers.
TEST_F(WaveOutput, PullsRacingOpenAndCloseNeverTouchAClosedOutput) {
    engine.TriggerVoice(0, 1.0f);
    std::jthread device([](std::stop_token stop) {
        while (!stop.stop_requested()) {
            if (headless::PullHeadlessAudio(300).empty()) std::this_thread::yield();
        }
    });

    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(engine.OpenOutput());
        // Wait until the device thread has been served by this output before closing it.
        const int fills = headless::HeadlessAudioRecordNow().fillCalls;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (headless::HeadlessAudioRecordNow().fillCalls <= fills &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ASSERT_GT(headless::HeadlessAudioRecordNow().fillCalls, fills) << "device thread never pulled";
        engine.CloseOutput();
        engine.TriggerVoice(round % 3, 1.0f);
    }
    device.request_stop();
    device.join();

    const auto record = headless::HeadlessAudioRecordNow();
    EXPECT_EQ(record.opens, 50);
    EXPECT_EQ(record.closes, 50);
    EXPECT_EQ(record.mostOpenDevices, 1);
}

}  // namespace
}  // namespace quillmark
