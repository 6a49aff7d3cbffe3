// The whole program over the headless platform: the state the message loop starts in, the
// window it shows, and what the end of the loop leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/Machine.h"
#include "app/MainWindowEvents.h"
#include "app/Startup.h"
#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "cards/CardBank.h"
#include "panel/ElementImages.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutScale.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessMainWindow.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "tests/files/TempFolder.h"
#include "ui/Renderer.h"

namespace quillmark::testing {
namespace {

namespace headless = platform::headless;
using platform::PixelRect;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Enter();
        headless::ResetHeadlessWindows();
        headless::ResetHeadlessAudio();
        headless::SetMainWindowCreationFails(false);
    }
    void TearDown() override {
        headless::SetLoopIdleHandler(nullptr);
        headless::SetMainWindowCreationFails(false);
    }

    // Runs the program on the fixture's machine; `whileRunning` looks at it once the loop
    // idles, then Escape ends it.
    int Run(const std::function<void()>& whileRunning) {
        headless::SetLoopIdleHandler([this, whileRunning] {
            if (ranCheck) return false;  // Escape did not end the loop
            ranCheck = true;
            whileRunning();
            headless::DeliverEvent(machine.mainWindow, platform::KeyDownEvent{platform::kKeyEscape, {}});
            return true;
        });
        return RunMachine(machine);
    }

    // The machine goes before the folder, and closes its output as it goes.
    TempFolder folder;
    Machine machine;
    // Never reset, so a fixture is good for one Run; gtest builds a new fixture for each test.
    bool ranCheck = false;
};

TEST_F(StartupTest, TheLoopStartsWithTheMachineReadyAndSilentAndTheWindowCentred) {
    platform::WindowHandle window = nullptr;
    const int code = Run([&] {
        window = machine.mainWindow;
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(platform::WindowScreenRect(window), (PixelRect{151, 20, 151 + 1618, 20 + 1040}));
        EXPECT_EQ(headless::MainWindowTitle(window), "Percussomatic");
        EXPECT_EQ(headless::MainWindowIconSizes(window),
                  (std::vector<platform::PixelSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
        EXPECT_TRUE(headless::MainWindowShown(window));
        EXPECT_EQ(machine.midi.midiPort.ownerWindow.load(), window);

        // Power on, every other switch off, every fader at 0, 120 BPM, stopped.
        const PanelState& panel = machine.sequencer.panel;
        const int power = FindVisibleElementRow("pw_001");
        ASSERT_GE(power, 0);
        EXPECT_TRUE(panel.toggleBits.test(static_cast<std::size_t>(power)));
        EXPECT_EQ(panel.toggleBits.count(), 1u);
        for (int line = 0; line < kInstrumentLineCount; ++line) EXPECT_EQ(LineVolume(panel, line), 0.0f);
        EXPECT_EQ(panel.tempoBpm, 120.0);
        EXPECT_FALSE(machine.sequencer.transport.running);

        // Every instrument decoded, the reverb off, and the output playing exact silence.
        for (const auto& line : machine.sound.LineSampleTable) EXPECT_TRUE(line[0] >= 0 && line[1] >= 0);
        EXPECT_FALSE(machine.sound.audioEngine.IsReverbEnabled());
        EXPECT_TRUE(headless::HeadlessAudioRunning());
        EXPECT_FALSE(machine.sound.audioEngine.RunsWithoutDevice()) << "the device plays the timeline";
        const std::vector<int16_t> sound = headless::PullHeadlessAudioPeriods(8);
        ASSERT_FALSE(sound.empty());
        EXPECT_EQ(std::count(sound.begin(), sound.end(), int16_t{0}), static_cast<std::ptrdiff_t>(sound.size()));

        // The cards' folder exists, and the first paint shows the drawn panel.
        EXPECT_TRUE(std::filesystem::is_directory(folder / kCardFolder));
        const platform::Image* screen = headless::PaintMainWindow(window);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(platform::ReadPixel(screen, 809, 520) >> 24, 0xFFu);
        EXPECT_NE(platform::ReadPixel(screen, 809, 520), 0xFF0F0F0Fu);
    });

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(headless::WasDestroyed(window));
    EXPECT_EQ(machine.mainWindow, nullptr);
    EXPECT_FALSE(headless::HeadlessAudioRunning());
    // The end of the loop released the pictures.
    EXPECT_EQ(StaticBackground(machine.ui), nullptr);
    EXPECT_TRUE(ElementImages.empty());
}

TEST_F(StartupTest, TheStoredScaleSizesTheWindow) {
    TempFolder::Write(folder / kLayoutScaleFileName, "0.950");

    const int code = Run([&] {
        const PixelRect size = WindowSizeFor(0.95, {1920, 1080});
        const PixelRect frame = platform::WindowScreenRect(machine.mainWindow);
        EXPECT_EQ(frame.right - frame.left, size.right);
        EXPECT_EQ(frame.bottom - frame.top, size.bottom);
        EXPECT_EQ(frame.left, (1920 - size.right) / 2);
        EXPECT_EQ(frame.top, (1080 - size.bottom) / 2);
    });

    EXPECT_EQ(code, 0);
}

TEST_F(StartupTest, NoAudioDeviceStillRunsAndEndsNormally) {
    headless::SetHeadlessAudioOpenResult(platform::AudioOutputStatus::noDevice);

    const int code = Run([&] {
        EXPECT_FALSE(machine.sound.audioEngine.IsOutputOpen());
        EXPECT_TRUE(machine.sound.audioEngine.RunsWithoutDevice()) << "the timeline still runs at its tempo";
        for (const auto& line : machine.sound.LineSampleTable) EXPECT_TRUE(line[0] >= 0 && line[1] >= 0);
    });

    EXPECT_EQ(code, 0);
    EXPECT_FALSE(machine.sound.audioEngine.RunsWithoutDevice()) << "the end of the loop joined its thread";
}

TEST_F(StartupTest, AWindowThatCannotBeCreatedEndsTheProgramWithOne) {
    headless::SetMainWindowCreationFails(true);

    EXPECT_EQ(Run([] { ADD_FAILURE() << "the loop ran without a window"; }), 1);
    EXPECT_EQ(machine.mainWindow, nullptr);
}

// The program's own entry makes its machine and runs it to the same end.
TEST_F(StartupTest, TheProgramsEntryEndsWithOneWhenItsWindowCannotBeCreated) {
    headless::SetMainWindowCreationFails(true);
    headless::SetLoopIdleHandler([] {
        ADD_FAILURE() << "the loop ran without a window";
        return false;
    });

    EXPECT_EQ(RunPercussomatic(), 1);
}

}  // namespace
}  // namespace quillmark::testing
