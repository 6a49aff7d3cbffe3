// The lateness figures the running program reports: percentiles from the histogram, the
// delays past its end, and what the panel records when it shows a step a device rendered.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "audio/SoundPart.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/StepLateness.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(StepLateness, PercentilesNeverUnderstateAndTheMaximumIsExact) {
    StepLateness lateness;
    // 98 steps 1.005 ms late, one 7.5 ms and one 150 ms.
    for (int i = 0; i < 98; ++i) RecordStepLateness(lateness, microseconds{1005});
    RecordStepLateness(lateness, microseconds{7500});
    RecordStepLateness(lateness, milliseconds{150});
    EXPECT_EQ(lateness.steps, 100u);
    EXPECT_EQ(StepLatenessPercentile(lateness, 0.5), microseconds{1010});   // the bin's upper edge
    EXPECT_EQ(StepLatenessPercentile(lateness, 0.98), microseconds{1010});
    EXPECT_EQ(StepLatenessPercentile(lateness, 0.99), microseconds{7510});  // the 99th of 100
    EXPECT_EQ(StepLatenessPercentile(lateness, 1.0), milliseconds{150});
    EXPECT_EQ(lateness.longest, milliseconds{150});
}

TEST(StepLateness, DelaysPastTheBinsAndEarlyStepsStillCount) {
    StepLateness lateness;
    EXPECT_EQ(StepLatenessPercentile(lateness, 0.99), nanoseconds{0});
    RecordStepLateness(lateness, microseconds{-300});  // due after it was handled
    RecordStepLateness(lateness, std::chrono::seconds{3});
    RecordStepLateness(lateness, std::chrono::seconds{5});
    EXPECT_EQ(lateness.steps, 3u);
    EXPECT_EQ(lateness.counts[0], 1u);
    EXPECT_EQ(lateness.beyond, 2u);
    EXPECT_EQ(StepLatenessPercentile(lateness, 0.2), kStepLatenessBin);  // the first bin's upper edge
    EXPECT_EQ(StepLatenessPercentile(lateness, 0.5), std::chrono::seconds{5});  // past the bins: the maximum
    ResetStepLateness(lateness);
    EXPECT_EQ(lateness.steps, 0u);
    EXPECT_EQ(lateness.beyond, 0u);
    EXPECT_EQ(lateness.counts[0], 0u);
}

TEST(StepLateness, TheLineGivesMilliseconds) {
    StepLateness lateness;
    for (int i = 0; i < 200; ++i) RecordStepLateness(lateness, microseconds{250});
    RecordStepLateness(lateness, microseconds{12'340});
    EXPECT_EQ(DescribeStepLateness(lateness),
              "steps 201, shown after their period was rendered: median 0.26 ms, p99 0.26 ms, max 12.34 ms");
}

// A step from a device's period records how long after the device's request the panel showed
// it; one rendered without a device (no request time) and one an edit overtook record nothing.
TEST(StepLateness, AStepFromADevicePeriodIsRecordedAndOthersAreNot) {
    namespace headless = platform::headless;
    headless::ResetHeadlessWindows();
    headless::ResetHeadlessAudio();
    const platform::WindowHandle window = headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    SoundPart sound;
    SequencerPart sequencer{sound};
    const auto before = std::chrono::steady_clock::now();
    headless::SetHeadlessAudioStartTime(before - milliseconds{40});
    ASSERT_TRUE(sound.audioEngine.OpenOutput());

    StartPlaying(sequencer, window);
    ASSERT_EQ(headless::PullHeadlessAudio(512).size(), 1024u);  // step 0 on its first frame
    ShowTimeline(sequencer, window);
    const auto after = std::chrono::steady_clock::now();
    ASSERT_EQ(sequencer.stepLateness.steps, 1u);
    EXPECT_GE(sequencer.stepLateness.longest, milliseconds{40});
    EXPECT_LE(sequencer.stepLateness.longest, after - before + milliseconds{40});

    ASSERT_TRUE(testing::PlayNextStep(sequencer, window));  // rendered without the device
    EXPECT_EQ(sequencer.transport.currentStep, 1u);
    ASSERT_TRUE(testing::PlayNextStep(sequencer, window));
    EXPECT_EQ(sequencer.transport.currentStep, 2u);
    EXPECT_EQ(sequencer.stepLateness.steps, 1u);

    // A step the device rendered, then a stop before the panel looked: dropped unrecorded.
    const uint64_t steps = sound.audioEngine.TimelineFiguresNow().steps;
    for (int period = 0; period < 20 && sound.audioEngine.TimelineFiguresNow().steps == steps; ++period) {
        headless::PullHeadlessAudio(512);
    }
    ASSERT_EQ(sound.audioEngine.TimelineFiguresNow().steps, steps + 1);
    StopPlaying(sequencer, window);
    ShowTimeline(sequencer, window);
    EXPECT_EQ(sequencer.stepLateness.steps, 1u);
    EXPECT_EQ(sequencer.transport.currentStep, 2u);

    sound.audioEngine.CloseOutput();
    headless::ResetHeadlessAudio();
    headless::ResetHeadlessWindows();
}

}  // namespace
}  // namespace quillmark
