// The step clock: deadline arithmetic without waiting, and the worker thread's lifecycle
// without asserting any duration.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "audio/SoundPart.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/AppMessages.h"
#include "sequencer/PanelState.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepPlayback.h"

namespace quillmark {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
namespace headless = platform::headless;

TEST(StepPeriod, IsOneSixteenthNoteInWholeNanoseconds) {
    const struct {
        double bpm;
        nanoseconds period;
    } cases[] = {
        {120.0, 125ms},
        {40.0, 375ms},
        {240.0, 62'500'000ns},
        {90.0, 166'666'666ns},  // truncated, not rounded
        {1.0, 15s},
        {0.5, 15s},  // below 1 BPM counts as 1
        {0.0, 15s},
        {-30.0, 15s},
        {std::numeric_limits<double>::quiet_NaN(), 15s},
        {std::numeric_limits<double>::infinity(), 15s},
    };
    for (const auto& c : cases) EXPECT_EQ(StepPeriod(c.bpm), c.period) << c.bpm;
}

TEST(ClockWaitTimeout, RoundsUpToWholeMillisecondsAndCapsAtADay) {
    const struct {
        nanoseconds remaining;
        milliseconds timeout;
    } cases[] = {
        {-5ns, 0ms},
        {0ns, 0ms},
        {1ns, 1ms},
        {1ms, 1ms},
        {1ms + 1ns, 2ms},
        {62'300'000ns, 63ms},
        {24h - 1ns, 24h},
        {24h, 24h},
        {48h, 24h},
        {nanoseconds::max(), 24h},
    };
    for (const auto& c : cases) EXPECT_EQ(ClockWaitTimeout(c.remaining), c.timeout) << c.remaining.count();
}

TEST(NextStepBase, KeepsTheGridUnlessLateByMoreThanAPeriod) {
    const ClockTime deadline = ClockTime{} + 10s;
    const nanoseconds period = 125ms;
    EXPECT_EQ(NextStepBase(deadline, deadline, period), deadline);
    EXPECT_EQ(NextStepBase(deadline, deadline + 3ms, period), deadline);
    EXPECT_EQ(NextStepBase(deadline, deadline + period, period), deadline);
    EXPECT_EQ(NextStepBase(deadline, deadline + period + 1ns, period), deadline + period + 1ns);
    EXPECT_EQ(NextStepBase(deadline, deadline + 1h, period), deadline + 1h);
    EXPECT_EQ(NextStepBase(deadline, deadline - 1ms, period), deadline);
}

// Long enough for a loaded machine, never part of what is checked.
constexpr milliseconds kPatience = 20s;

class StepClockLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessWindows();
        window_ = headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    }
    void TearDown() override {
        QuitStepClock(sequencer.stepClock);
        EXPECT_FALSE(StepClockThreadExists(sequencer.stepClock));
        headless::ResetHeadlessWindows();
    }

    void Start(double bpm) {
        sequencer.panel.tempoBpm = bpm;
        sequencer.transport.running = true;
        SyncStepClock(sequencer, window_);
    }

    double ClockBpm() {
        std::lock_guard lock(sequencer.stepClock.mutex);
        return sequencer.stepClock.bpm;
    }

    ClockTime WaitingFor() {
        std::lock_guard lock(sequencer.stepClock.mutex);
        return sequencer.stepClock.waitingFor;
    }

    uint64_t WakeCount() {
        std::lock_guard lock(sequencer.stepClock.mutex);
        return sequencer.stepClock.wakeCount;
    }

    // Read under the mutex, so a thread seen awake has finished handling the wake-up.
    bool AwaitWakeCountAbove(uint64_t count) {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (WakeCount() > count) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // Blocks until the thread waits for a deadline other than `other`; that deadline, or the
    // epoch when the patience ran out.
    ClockTime AwaitDeadlineOtherThan(ClockTime other) {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < giveUp) {
            const ClockTime deadline = WaitingFor();
            if (deadline != ClockTime{} && deadline != other) return deadline;
            std::this_thread::sleep_for(1ms);
        }
        return ClockTime{};
    }

    // A fresh sequencer for every test: no clock thread until a test starts one.
    SoundPart sound;
    SequencerPart sequencer{sound};
    platform::WindowHandle window_ = nullptr;
};

// 0 BPM counts as 1: a step every 15 s, far beyond any wait of these tests.
constexpr double kGlacial = 0.0;

TEST_F(StepClockLifecycle, NoThreadUntilTheTransportRunsOnTheInternalClock) {
    SyncStepClock(sequencer, window_);
    EXPECT_FALSE(StepClockThreadExists(sequencer.stepClock));
    sequencer.transport.running = true;
    sequencer.transport.midiClockSync = true;
    SyncStepClock(sequencer, window_);
    EXPECT_FALSE(StepClockThreadExists(sequencer.stepClock));
    SetStepClockTempo(sequencer, 200.0);
    EXPECT_EQ(ClockBpm(), 120.0) << "the tempo is ignored while the MIDI clock drives";
    QuitStepClock(sequencer.stepClock);
    EXPECT_EQ(headless::PostedMessageCount(), 0u);
}

TEST_F(StepClockLifecycle, RunningClockPostsStepMessagesToTheWindow) {
    Start(240.0);
    EXPECT_TRUE(StepClockThreadExists(sequencer.stepClock));
    ASSERT_TRUE(headless::WaitForPostedMessages(3, kPatience));
    QuitStepClock(sequencer.stepClock);
    const auto messages = headless::TakePostedMessages();
    ASSERT_GE(messages.size(), 3u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.window, window_);
        EXPECT_EQ(m.message, WM_APP_STEP);
        EXPECT_EQ(m.lParam, 0);
        // Each message carries the deadline it waited for, and is posted after it.
        const std::optional<ClockTime> due = DecodeStepDue(m.wParam);
        ASSERT_TRUE(due);
        EXPECT_LE(*due, m.postedAt);
    }
    // The deadlines lie exactly one period apart: the grid, not the wake-ups.
    for (std::size_t i = 1; i < messages.size(); ++i) {
        EXPECT_LE(messages[i - 1].postedAt, messages[i].postedAt);
        EXPECT_EQ(*DecodeStepDue(messages[i].wParam) - *DecodeStepDue(messages[i - 1].wParam), StepPeriod(240.0));
    }
}

TEST_F(StepClockLifecycle, TheGridStartsAtThePressNotWhenTheThreadWakes) {
    sequencer.panel.tempoBpm = 240.0;
    sequencer.transport.running = true;
    const ClockTime pressed = std::chrono::steady_clock::now() - std::chrono::milliseconds(20);
    SyncStepClock(sequencer, window_, pressed);
    ASSERT_TRUE(headless::WaitForPostedMessages(2, kPatience));
    QuitStepClock(sequencer.stepClock);
    const auto messages = headless::TakePostedMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(DecodeStepDue(messages[0].wParam), pressed + StepPeriod(240.0));
    EXPECT_EQ(DecodeStepDue(messages[1].wParam), pressed + 2 * StepPeriod(240.0));
}

TEST_F(StepClockLifecycle, StopLeavesAnIdleThreadThatQuitsAndPostsNoMore) {
    Start(240.0);
    ASSERT_TRUE(headless::WaitForPostedMessages(1, kPatience));
    StopStepClock(sequencer.stepClock);
    EXPECT_TRUE(StepClockThreadExists(sequencer.stepClock));
    QuitStepClock(sequencer.stepClock);
    EXPECT_FALSE(StepClockThreadExists(sequencer.stepClock));
    headless::TakePostedMessages();
    // Joined: nothing can post any more, so this is no race.
    EXPECT_EQ(headless::PostedMessageCount(), 0u);
    // A second quit, as the program's teardown makes, finds nothing to join.
    QuitStepClock(sequencer.stepClock);
    EXPECT_FALSE(StepClockThreadExists(sequencer.stepClock));
}

TEST_F(StepClockLifecycle, QuitWhileWaitingEndsWithoutPosting) {
    Start(kGlacial);
    ASSERT_NE(AwaitDeadlineOtherThan(ClockTime{}), ClockTime{});
    QuitStepClock(sequencer.stepClock);
    EXPECT_FALSE(StepClockThreadExists(sequencer.stepClock));
    EXPECT_EQ(headless::PostedMessageCount(), 0u);
}

TEST_F(StepClockLifecycle, QuitWhileIdleEndsTheThread) {
    Start(kGlacial);
    sequencer.transport.running = false;
    SyncStepClock(sequencer, window_);  // the run switch stopping the transport
    EXPECT_TRUE(StepClockThreadExists(sequencer.stepClock));
    QuitStepClock(sequencer.stepClock);
    EXPECT_FALSE(StepClockThreadExists(sequencer.stepClock));
    EXPECT_EQ(headless::PostedMessageCount(), 0u);
}

TEST_F(StepClockLifecycle, RestartCountsFromTheRestartNotTheOldDeadline) {
    // Waiting 15 s for its first step; a stop and an immediate start at a fast tempo must
    // abandon that deadline, whether or not the thread woke between the two.
    Start(kGlacial);
    const ClockTime glacial = AwaitDeadlineOtherThan(ClockTime{});
    ASSERT_NE(glacial, ClockTime{});
    sequencer.transport.running = false;
    SyncStepClock(sequencer, window_);
    Start(240.0);
    const ClockTime restarted = AwaitDeadlineOtherThan(glacial);
    ASSERT_NE(restarted, ClockTime{});
    EXPECT_LT(restarted, glacial);
    EXPECT_TRUE(headless::WaitForPostedMessages(2, kPatience));
}

TEST_F(StepClockLifecycle, RestartAfterTheThreadWentIdle) {
    Start(240.0);
    ASSERT_TRUE(headless::WaitForPostedMessages(1, kPatience));
    StopStepClock(sequencer.stepClock);
    headless::TakePostedMessages();
    Start(240.0);
    EXPECT_TRUE(headless::WaitForPostedMessages(2, kPatience));
}

TEST_F(StepClockLifecycle, TempoChangeKeepsTheStepBeingWaitedFor) {
    Start(240.0);
    const ClockTime first = AwaitDeadlineOtherThan(ClockTime{});
    ASSERT_NE(first, ClockTime{});
    SetStepClockTempo(sequencer, 120.0);
    EXPECT_EQ(ClockBpm(), 120.0);
    EXPECT_EQ(WaitingFor(), first) << "a tempo change does not signal the thread";
    // The next deadline counts the new period from the old one (or from later, if late).
    const ClockTime second = AwaitDeadlineOtherThan(first);
    ASSERT_NE(second, ClockTime{});
    EXPECT_GE(second - first, StepPeriod(120.0));
    ASSERT_TRUE(headless::WaitForPostedMessages(1, kPatience));
}

TEST_F(StepClockLifecycle, RepeatedStartKeepsTheDeadline) {
    Start(kGlacial);
    const ClockTime first = AwaitDeadlineOtherThan(ClockTime{});
    ASSERT_NE(first, ClockTime{});
    const uint64_t wakes = WakeCount();
    Start(kGlacial);  // signals the thread while it is running
    ASSERT_TRUE(AwaitWakeCountAbove(wakes));
    EXPECT_EQ(WaitingFor(), first);
}

TEST_F(StepClockLifecycle, TempoIsIgnoredWhileStopped) {
    Start(240.0);
    sequencer.transport.running = false;
    SyncStepClock(sequencer, window_);
    SetStepClockTempo(sequencer, 60.0);
    EXPECT_EQ(ClockBpm(), 240.0);
}

TEST_F(StepClockLifecycle, APostToAVanishedWindowIsDroppedAndTheClockGoesOn) {
    Start(240.0);
    platform::DestroyWindowNow(window_);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (headless::RefusedPostCount() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(headless::RefusedPostCount(), 2u);
    // The next window handed over receives the steps.
    const auto replacement = headless::CreateHeadlessWindow(platform::PixelSize{100, 100});
    SyncStepClock(sequencer, replacement);
    ASSERT_TRUE(headless::WaitForPostedMessages(1, kPatience));
    EXPECT_EQ(headless::PopPostedMessage()->window, replacement);
}

}  // namespace
}  // namespace quillmark
