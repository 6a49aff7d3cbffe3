// Timers, posted messages, paint and size, and the close of the main window.

#include <gtest/gtest.h>

#include <chrono>

#include "sequencer/AppMessages.h"
#include "tests/app/MainWindowFixture.h"

namespace quillmark::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(MainWindowTest, AStepMessageAdvancesARunningSequenceAndIsIgnoredAfterTheStop) {
    Transport& transport = machine.sequencer.transport;
    transport.running = true;
    transport.currentStep = 3;
    ASSERT_TRUE(platform::PostAppMessage(window, WM_APP_STEP, 0, 0));
    EXPECT_EQ(headless::PumpPostedMessages(), 1u);
    EXPECT_EQ(transport.currentStep, 4u);

    // A step already on its way when the transport stops.
    ASSERT_TRUE(platform::PostAppMessage(window, WM_APP_STEP, 0, 0));
    transport.running = false;
    StopStepClock(machine.sequencer.stepClock);
    EXPECT_EQ(headless::PumpPostedMessages(), 1u);
    EXPECT_EQ(transport.currentStep, 4u);
}

TEST_F(MainWindowTest, StepsFromTheRunningClockReachTheSequence) {
    machine.sequencer.transport.running = true;
    machine.sequencer.panel.tempoBpm = 240.0;  // a step every 62.5 ms
    SyncStepClock(machine.sequencer, window);

    ASSERT_TRUE(headless::WaitForPostedMessages(2, 5s)) << "the step clock posted nothing";
    EXPECT_GE(headless::PumpPostedMessages(), 2u);
    EXPECT_GE(machine.sequencer.transport.currentStep, 2u);
}

TEST_F(MainWindowTest, TheCloseStopsAndJoinsTheClockClosesTheOutputAndQuits) {
    ASSERT_TRUE(machine.sound.audioEngine.OpenOutput());
    machine.sequencer.transport.running = true;
    SyncStepClock(machine.sequencer, window);
    ASSERT_TRUE(StepClockThreadExists(machine.sequencer.stepClock));
    platform::SetWindowTimer(window, kPowerOffTimerId, kPowerOffDelayMs);

    platform::DestroyWindowNow(window);

    EXPECT_EQ(machine.mainWindow, nullptr);
    EXPECT_FALSE(StepClockThreadExists(machine.sequencer.stepClock));
    EXPECT_FALSE(machine.sound.audioEngine.IsOutputOpen());
    EXPECT_EQ(headless::HeadlessAudioRecordNow().closes, 1);
    EXPECT_EQ(headless::QuitExitCode(), 0);
    EXPECT_FALSE(headless::TimerPeriod(window, kPowerOffTimerId).has_value());
    // Messages for the window that went are refused, and none is left to arrive.
    EXPECT_FALSE(platform::PostAppMessage(window, WM_APP_STEP, 0, 0));
    EXPECT_EQ(headless::PumpPostedMessages(), 0u);
}

TEST_F(MainWindowTest, ACloseRequestDestroysTheWindowByDefault) {
    EXPECT_FALSE(headless::DeliverEvent(window, platform::CloseEvent{}));

    EXPECT_TRUE(headless::WasDestroyed(window));
    EXPECT_EQ(headless::QuitExitCode(), 0);
}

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

TEST_F(MainWindowTest, TheGlideTimerStopsWhenNothingGlides) {
    platform::SetWindowTimer(window, kControlGlideTimerId, kControlGlidePeriodMs);

    EXPECT_TRUE(headless::FireTimer(window, kControlGlideTimerId));

    EXPECT_FALSE(headless::TimerPeriod(window, kControlGlideTimerId).has_value());
    EXPECT_FALSE(headless::WasDestroyed(window));
}

TEST_F(MainWindowTest, UnknownTimersAndMessagesAreNotTaken) {
    EXPECT_FALSE(headless::DeliverEvent(window, platform::TimerEvent{9}));
    EXPECT_FALSE(headless::DeliverEvent(window, platform::AppMessageEvent{0x8000 + 1, 0, 0}));
    EXPECT_FALSE(headless::WasDestroyed(window));
}

TEST_F(MainWindowTest, ASizeEventRebuildsTheSceneryAndRepaintsTheWholeClient) {
    headless::SetClientSize(window, {800, 500});
    headless::ClearWindowRecords(window);

    EXPECT_TRUE(headless::DeliverEvent(window, platform::SizeEvent{{800, 500}}));

    EXPECT_EQ(StaticBackgroundSize(machine.ui), (platform::PixelSize{800, 500}));
    EXPECT_EQ(headless::WholeClientInvalidations(window), 1);
}

}  // namespace
}  // namespace quillmark::testing
