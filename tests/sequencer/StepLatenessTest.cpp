// The lateness figures the running program reports: percentiles from the histogram, the
// delays past its end, and what a step with a due time records.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "audio/SoundPart.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/StepLateness.h"
#include "sequencer/StepPlayback.h"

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

TEST(StepLateness, TheLineGivesMillisecondsAndTheLateTriggers) {
    StepLateness lateness;
    for (int i = 0; i < 200; ++i) RecordStepLateness(lateness, microseconds{250});
    RecordStepLateness(lateness, microseconds{12'340});
    EXPECT_EQ(DescribeStepLateness(lateness, 3),
              "steps 201, handled after their due time: median 0.26 ms, p99 0.26 ms, max 12.34 ms; late triggers 3");
}

TEST(StepLateness, AStepWithADueTimeIsRecordedAndOneWithoutIsNot) {
    SoundPart sound;
    SequencerPart sequencer{sound};
    platform::headless::ResetHeadlessWindows();
    const platform::WindowHandle window = platform::headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    sequencer.transport.running = true;
    const auto before = std::chrono::steady_clock::now();
    AdvanceStep(sequencer, window, before - milliseconds{40});
    const auto after = std::chrono::steady_clock::now();
    AdvanceStep(sequencer, window);
    sequencer.transport.running = false;
    AdvanceStep(sequencer, window, before - milliseconds{40});  // stopped: no step, nothing recorded
    const StepLateness& lateness = sequencer.stepLateness;
    EXPECT_EQ(lateness.steps, 1u);
    EXPECT_GE(lateness.longest, milliseconds{40});
    EXPECT_LE(lateness.longest, after - before + milliseconds{40});
    platform::headless::ResetHeadlessWindows();
}

}  // namespace
}  // namespace quillmark
