// Timers, posted messages, paint and size, and the close of the main window.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sequencer/AppMessages.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark::testing {
namespace {

using namespace std::chrono_literals;

// Each tick of the playhead timer shows the steps the timeline played since the last one.
TEST_F(MainWindowTest, APlayedStepAdvancesARunningSequenceAndIsIgnoredAfterTheStop) {
    Transport& transport = machine.sequencer.transport;
    AudioEngine& engine = machine.sound.audioEngine;
    StartPlaying(machine.sequencer, window);
    ASSERT_EQ(headless::TimerPeriod(window, kPlayheadTimerId), kPlayheadPeriodMs);
    // A step lasts 6000 frames here, so steps 0 to 3 start on frames 0, 6000, 12000 and 18000.
    // Rendering 18001 frames takes in the last of them and nothing of step 4.
    RenderFrames(engine, 3 * 6000 + 1);  // step 0 on the first frame, then steps 1 to 3
    EXPECT_TRUE(headless::FireTimer(window, kPlayheadTimerId));
    EXPECT_EQ(transport.currentStep, 3u);
    // These are frames 18001 to 24000, and step 4 starts on the very last one.
    RenderFrames(engine, 6000);
    EXPECT_TRUE(headless::FireTimer(window, kPlayheadTimerId));
    EXPECT_EQ(transport.currentStep, 4u);

    // A step already played but not yet shown when the transport stops.
    RenderFrames(engine, 6000);
    // Step 5 has been rendered on frame 30000, but no timer tick has shown it, so the read-out has
    // to stay at 4.
    StopPlaying(machine.sequencer, window);
    EXPECT_FALSE(headless::TimerPeriod(window, kPlayheadTimerId).has_value()) << "nothing left to show";
    EXPECT_EQ(transport.currentStep, 4u);
    // Still queued when the next run starts, it is dropped: the start overtook it.
    StartPlaying(machine.sequencer, window);
    EXPECT_TRUE(headless::FireTimer(window, kPlayheadTimerId));
    // Nothing has been rendered since the restart, so the tick finds only step 5 of the old run.
    // Showing it would give 5 instead of the new run's 0.
    EXPECT_EQ(transport.currentStep, 0u);
    StopPlaying(machine.sequencer, window);
}

// Without a device a thread stands in for its callbacks, in real time.
TEST_F(MainWindowTest, StepsFromTheRunningClockReachTheSequence) {
    AudioEngine& engine = machine.sound.audioEngine;
    machine.sequencer.panel.tempoBpm = 240.0;  // a step every 62.5 ms
    StartPlaying(machine.sequencer, window);
    engine.RunWithoutDevice();
    ASSERT_TRUE(engine.RunsWithoutDevice());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (engine.TimelineFiguresNow().steps < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GE(engine.TimelineFiguresNow().steps, 3u) << "the stand-in played nothing";
    EXPECT_TRUE(headless::FireTimer(window, kPlayheadTimerId));
    // Three steps played are 0, 1 and 2. The thread keeps running while the test looks, so more
    // may have been played by now and only a lower bound holds.
    EXPECT_GE(machine.sequencer.transport.currentStep, 2u);
}

TEST_F(MainWindowTest, TheCloseClosesTheOutputAndQuits) {
    ASSERT_TRUE(machine.sound.audioEngine.OpenOutput());
    StartPlaying(machine.sequencer, window);
    ASSERT_EQ(headless::TimerPeriod(window, kPlayheadTimerId), kPlayheadPeriodMs);
    // Armed by hand so that the close has two timers to clear away, this one and the playhead's.
    platform::SetWindowTimer(window, kPowerOffTimerId, kPowerOffDelayMs);

    platform::DestroyWindowNow(window);

    EXPECT_EQ(machine.mainWindow, nullptr);
    EXPECT_FALSE(machine.sound.audioEngine.IsOutputOpen());
    EXPECT_EQ(headless::HeadlessAudioRecordNow().closes, 1);
    EXPECT_EQ(headless::QuitExitCode(), 0);
    EXPECT_FALSE(headless::TimerPeriod(window, kPowerOffTimerId).has_value());
    EXPECT_FALSE(headless::TimerPeriod(window, kPlayheadTimerId).has_value());
    // Messages for the window that went are refused, and none is left to arrive.
    EXPECT_FALSE(platform::PostAppMessage(window, WM_APP_MIDI, 0xF8, 0));
    EXPECT_EQ(headless::PumpPostedMessages(), 0u);
}

// With no output open, the close has a running thread to end instead of a device.
TEST_F(MainWindowTest, TheCloseEndsTheStandInOfAMachineWithoutADevice) {
    machine.sound.audioEngine.RunWithoutDevice();
    StartPlaying(machine.sequencer, window);
    ASSERT_TRUE(machine.sound.audioEngine.RunsWithoutDevice());

    platform::DestroyWindowNow(window);

    EXPECT_FALSE(machine.sound.audioEngine.RunsWithoutDevice()) << "its thread was joined";
    EXPECT_EQ(headless::QuitExitCode(), 0);
}

// The event comes back as not taken, and yet the window is destroyed: the machine leaves a close
// request to the default handling, which leads to the same quit code as Escape.
TEST_F(MainWindowTest, ACloseRequestDestroysTheWindowByDefault) {
    EXPECT_FALSE(headless::DeliverEvent(window, platform::CloseEvent{}));

    EXPECT_TRUE(headless::WasDestroyed(window));
    EXPECT_EQ(headless::QuitExitCode(), 0);
}

// The click only arms the timer, so the window is still there after the release. Firing the timer
// by hand takes the place of waiting for its delay.
TEST_F(MainWindowTest, ThePowerSwitchEndsTheProgramWhenItsTimerFires) {
    const ClientPoint power = CentreOf("pw_001");
    headless::DeliverEvent(window, platform::LeftPressEvent{power.x, power.y});
    headless::DeliverEvent(window, platform::LeftReleaseEvent{power.x, power.y});
    EXPECT_EQ(headless::TimerPeriod(window, kPowerOffTimerId), kPowerOffDelayMs);
    EXPECT_FALSE(headless::WasDestroyed(window));

    EXPECT_TRUE(headless::FireTimer(window, kPowerOffTimerId));

    EXPECT_TRUE(headless::WasDestroyed(window));
    EXPECT_EQ(headless::QuitExitCode(), 0);
}

// The timer is started with no control gliding. Its first tick is taken and removes the timer,
// which would otherwise go on ticking for nothing.
TEST_F(MainWindowTest, TheGlideTimerStopsWhenNothingGlides) {
    platform::SetWindowTimer(window, kControlGlideTimerId, kControlGlidePeriodMs);

    EXPECT_TRUE(headless::FireTimer(window, kControlGlideTimerId));

    EXPECT_FALSE(headless::TimerPeriod(window, kControlGlideTimerId).has_value());
    EXPECT_FALSE(headless::WasDestroyed(window));
}

// The window surviving shows that an unknown timer is not mistaken for the power-off timer, whose
// tick destroys it.
TEST_F(MainWindowTest, UnknownTimersAndMessagesAreNotTaken) {
    EXPECT_FALSE(headless::DeliverEvent(window, platform::TimerEvent{9}));
    EXPECT_FALSE(headless::DeliverEvent(window, platform::AppMessageEvent{0x8000 + 1, 0, 0}));
    EXPECT_FALSE(headless::WasDestroyed(window));
}

TEST_F(MainWindowTest, ASizeEventRebuildsTheSceneryAndRepaintsTheWholeClient) {
    headless::SetClientSize(window, {800, 500});
    // Cleared between the size change and the event, so the single repaint counted below belongs
    // to the event alone.
    headless::ClearWindowRecords(window);

    EXPECT_TRUE(headless::DeliverEvent(window, platform::SizeEvent{{800, 500}}));

    EXPECT_EQ(StaticBackgroundSize(machine.ui), (platform::PixelSize{800, 500}));
    EXPECT_EQ(headless::WholeClientInvalidations(window), 1);
}

}  // namespace
}  // namespace quillmark::testing
