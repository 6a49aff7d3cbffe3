// Triggers with a due time, through the headless device whose pulls are stamped exactly:
// a one-frame click shows the very frame a voice started at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

const FrameTime kStart = FrameTime{} + std::chrono::hours(5);
constexpr uint64_t kLatencyFrames = 1200;  // 25 ms

FrameTime AtFrame(uint64_t frame) { return kStart + nanoseconds(frame * 1'000'000'000ull / kOutputRate); }

class TimedTrigger : public ::testing::Test {
protected:
    void Open(uint32_t period) {
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioPeriod(period);
        headless::SetHeadlessAudioStartTime(kStart);
        click_ = engine_.AddSample(testing::MakeMono(kOutputRate, {0.5f}));
        ASSERT_TRUE(engine_.OpenOutput());
    }
    void TearDown() override {
        engine_.CloseOutput();
        headless::ResetHeadlessAudio();
    }
    // Pulls until `frames` frames have been heard, keeping the frames that sounded.
    void Hear(uint64_t frames) {
        while (heard_ < frames) {
            const std::vector<int16_t> one = headless::PullHeadlessAudioPeriods(1);
            ASSERT_FALSE(one.empty());
            for (std::size_t i = 0; i < one.size(); i += 2) {
                if (one[i] != 0) sounded_.push_back(heard_ + i / 2);
            }
            heard_ += one.size() / 2;
        }
    }

    AudioEngine engine_;
    int32_t click_ = -1;
    uint64_t heard_ = 0;
    std::vector<uint64_t> sounded_;
};

TEST_F(TimedTrigger, StepsLandOnTheirFrameWhateverTheDevicePeriod) {
    EXPECT_EQ(engine_.LeastTriggerSlackFrames(), INT64_MAX);
    int64_t leastSlack = INT64_MAX;
    for (const uint32_t period : {128u, 256u, 512u, 1024u}) {
        SCOPED_TRACE(period);
        sounded_.clear();
        heard_ = 0;
        Open(period);
        // The engine counts frames over its whole life; this device's frame 0 is where it opened.
        const auto opened = static_cast<int64_t>(engine_.RenderedFrameCount() - kOutputBlocks * kBlockFrames);
        // Past the blocks rendered when the output opened.
        Hear(kOutputBlocks * kBlockFrames);
        // Sixteenths at 120 BPM, each handed over up to 9 ms after it was due, as a busy GUI
        // thread would; the first one mid-block. The clock puts the frames after a pull at
        // the pull's time, so a device period adds to the latency, the same for every step.
        std::vector<uint64_t> want;
        for (uint64_t k = 0; k < 12; ++k) {
            const uint64_t due = 2700 + 6000 * k;
            Hear(due + 9 * 48 * (k % 3) / 2);
            const auto rendered = static_cast<int64_t>(engine_.RenderedFrameCount()) - opened;
            engine_.TriggerVoiceAt(click_, 1.0f, AtFrame(due));
            want.push_back(due + kLatencyFrames + period);
            leastSlack = std::min(leastSlack, static_cast<int64_t>(want.back()) - rendered);
        }
        Hear(want.back() + 1);
        EXPECT_EQ(sounded_, want);
        EXPECT_EQ(engine_.LateTriggerCount(), 0u);
        EXPECT_EQ(engine_.LeastTriggerSlackFrames(), leastSlack);
        engine_.CloseOutput();
    }
}

TEST_F(TimedTrigger, LateFarAheadAndUnclockedTriggersAreHeardNeverDropped) {
    Open(512);
    Hear(4096);
    const uint64_t next = engine_.RenderedFrameCount();
    // Due long ago (the machine slept): the next frame rendered, counted late.
    engine_.TriggerVoiceAt(click_, 1.0f, kStart - std::chrono::hours(1));
    EXPECT_EQ(engine_.LateTriggerCount(), 1u);
    EXPECT_EQ(engine_.LeastTriggerSlackFrames(), -static_cast<int64_t>(next));
    Hear(next + 1);
    ASSERT_EQ(sounded_.size(), 1u);
    EXPECT_EQ(sounded_[0], next);
    // Due in an hour (a clock jump): no later than the latency and a block beyond what is rendered.
    const uint64_t rendered = engine_.RenderedFrameCount();
    engine_.TriggerVoiceAt(click_, 1.0f, AtFrame(heard_) + std::chrono::hours(1));
    Hear(rendered + kLatencyFrames + 2 * kBlockFrames);
    ASSERT_EQ(sounded_.size(), 2u);
    EXPECT_LE(sounded_[1], rendered + kLatencyFrames + kBlockFrames);
    EXPECT_EQ(engine_.LateTriggerCount(), 1u);
}

TEST_F(TimedTrigger, StopAllAndMuteLeaveNoScheduledVoiceToStartLater) {
    Open(256);
    Hear(256);
    engine_.TriggerVoiceAt(click_, 1.0f, AtFrame(2000));
    engine_.TriggerVoiceAt(click_, 1.0f, AtFrame(2100));
    EXPECT_EQ(engine_.ActiveVoiceCount(), 2);
    engine_.RequestStopAll();
    Hear(10000);
    EXPECT_TRUE(sounded_.empty());
    EXPECT_EQ(engine_.ActiveVoiceCount(), 0);
    // Muted (pattern view), a timed trigger is dropped like any other.
    engine_.SetMuted(true);
    engine_.TriggerVoiceAt(click_, 1.0f, AtFrame(heard_));
    EXPECT_EQ(engine_.ActiveVoiceCount(), 0);
    engine_.SetMuted(false);
    Hear(heard_ + 4000);
    EXPECT_TRUE(sounded_.empty());
}

TEST_F(TimedTrigger, AReopenedDeviceKeepsTheMappingSaneWithNoBurst) {
    Open(512);
    Hear(8192);
    engine_.CloseOutput();
    // The server comes back with another period, and its clock starts later.
    headless::SetHeadlessAudioPeriod(256);
    headless::SetHeadlessAudioStartTime(kStart + std::chrono::seconds(30));
    ASSERT_TRUE(engine_.OpenOutput());
    const uint64_t first = engine_.RenderedFrameCount() - kOutputBlocks * kBlockFrames;
    sounded_.clear();
    heard_ = first;
    Hear(first + 4800);
    const FrameTime back = kStart + std::chrono::seconds(30);
    engine_.TriggerVoiceAt(click_, 1.0f, back + milliseconds(100));
    Hear(first + 48000);
    ASSERT_EQ(sounded_.size(), 1u);
    EXPECT_EQ(sounded_[0], first + 4800 + kLatencyFrames + 256);
}

}  // namespace
}  // namespace quillmark
