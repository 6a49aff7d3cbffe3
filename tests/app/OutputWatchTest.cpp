// A sound server that goes away while the machine plays: the output is closed, the machine
// plays on at its tempo without a device, and the user is told.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/Machine.h"
#include "app/OutputWatch.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/AppMessages.h"
#include "sequencer/Playhead.h"

namespace quillmark::testing {
namespace {

namespace headless = platform::headless;

class OutputWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessWindows();
        headless::ResetHeadlessAudio();
        headless::ResetMessageBoxes();
        machine = std::make_unique<Machine>();
        window = CreateMachineWindow(*machine, {0, 20, 1618, 20 + 1040});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(machine->sound.audioEngine.OpenOutput());
        StartOutputWatch(*machine, window);
    }
    void TearDown() override {
        machine.reset();
        headless::ResetMessageBoxes();
        headless::ResetHeadlessWindows();
    }

    std::unique_ptr<Machine> machine;
    platform::WindowHandle window = nullptr;
};

TEST_F(OutputWatchTest, AHealthyOutputIsLeftAloneAndNothingIsSaid) {
    EXPECT_EQ(headless::TimerPeriod(window, kOutputWatchTimerId), kOutputWatchPeriodMs);
    WatchOutput(*machine, window);
    EXPECT_TRUE(machine->sound.audioEngine.IsOutputOpen());
    EXPECT_FALSE(machine->sound.audioEngine.RunsWithoutDevice());
    EXPECT_TRUE(headless::ShownMessageBoxes().empty());
}

TEST_F(OutputWatchTest, AServerThatWentAwayIsSaidOnceAndTheMachinePlaysOnWithoutADevice) {
    AudioEngine& engine = machine->sound.audioEngine;
    headless::DropHeadlessAudioServer();
    WatchOutput(*machine, window);
    EXPECT_FALSE(engine.IsOutputOpen());
    EXPECT_TRUE(engine.RunsWithoutDevice());
    EXPECT_FALSE(headless::TimerPeriod(window, kOutputWatchTimerId).has_value());
    ASSERT_EQ(headless::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(headless::ShownMessageBoxes()[0].caption, kOutputGoneCaption);
    EXPECT_EQ(headless::ShownMessageBoxes()[0].owner, window);

    // The stand-in steps the run at its tempo in real time: 240 BPM is a step every 62.5 ms.
    machine->sequencer.panel.tempoBpm = 240.0;
    StartPlaying(machine->sequencer, window);
    const uint64_t before = engine.TimelineFiguresNow().steps;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (engine.TimelineFiguresNow().steps < before + 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(engine.TimelineFiguresNow().steps, before + 3);

    // A second look says nothing more.
    WatchOutput(*machine, window);
    EXPECT_EQ(headless::ShownMessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace quillmark::testing
