// Machines as objects: two in one process each reach only their own parts through every
// callback of the platform, and one destroyed while it plays closes what it had open.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "app/Machine.h"
#include "midi/MidiPort.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessMainWindow.h"
#include "platform/headless/HeadlessMidiInput.h"
#include "platform/headless/HeadlessToolWindow.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/AppMessages.h"
#include "sequencer/Playhead.h"
#include "tests/support/TimelineDriver.h"
#include "ui/EffectsToolWindow.h"

namespace quillmark::testing {
namespace {

namespace headless = platform::headless;
using platform::PixelRect;

constexpr PixelRect kLeftRect{0, 20, 1618, 20 + 1040};
constexpr PixelRect kRightRect{300, 20, 300 + 1618, 20 + 1040};

class TwoMachinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessWindows();
        headless::ResetHeadlessAudio();
        headless::ResetHeadlessMidi();
        headless::SetHeadlessMidiPorts({{0, "JACK: left keys"}, {1, "JACK: right keys"}});
    }
    void TearDown() override {
        headless::ResetHeadlessMidi();
        headless::ResetHeadlessWindows();
    }

    static bool PressAt(platform::WindowHandle window, const char* element) {
        const PixelRect r = ElementClientRect(window, FindElementRow(element), 0);
        const int32_t x = (r.left + r.right) / 2;
        const int32_t y = (r.top + r.bottom) / 2;
        const bool pressed = headless::DeliverEvent(window, platform::LeftPressEvent{x, y});
        headless::DeliverEvent(window, platform::LeftReleaseEvent{x, y});
        return pressed;
    }

    static int32_t SampleOfOneLoudFrame(Machine& machine) {
        SampleData click{kOutputRate, {0.5f}, {0.5f}};
        return machine.sound.audioEngine.AddSample(std::move(click));
    }

    static bool AnyLoud(const std::vector<int16_t>& samples) {
        return std::any_of(samples.begin(), samples.end(), [](int16_t v) { return v != 0; });
    }
};

TEST_F(TwoMachinesTest, EachWindowsEventsReachOnlyItsOwnMachine) {
    const auto left = std::make_unique<Machine>();
    const auto right = std::make_unique<Machine>();
    const platform::WindowHandle leftWindow = CreateMachineWindow(*left, kLeftRect);
    const platform::WindowHandle rightWindow = CreateMachineWindow(*right, kRightRect);
    ASSERT_NE(leftWindow, nullptr);
    ASSERT_NE(rightWindow, nullptr);

    // A step key pressed in the left window punches the left pattern only.
    ASSERT_TRUE(PressAt(leftWindow, "bottone_001"));
    const StepKeyPlace place = StepKeyPosition("bottone_001");
    ASSERT_TRUE(place.valid);
    EXPECT_TRUE(left->sequencer.transport.livePattern[place.line][place.step]);
    EXPECT_FALSE(right->sequencer.transport.livePattern[place.line][place.step]);

    // The run switch of the right window starts the right transport only.
    ASSERT_TRUE(PressAt(rightWindow, "sw_007"));
    EXPECT_TRUE(right->sequencer.transport.running);
    EXPECT_FALSE(left->sequencer.transport.running);
    // Its timeline plays and its window shows the steps; the left one plays nothing.
    EXPECT_EQ(headless::TimerPeriod(rightWindow, kPlayheadTimerId), kPlayheadPeriodMs);
    EXPECT_FALSE(headless::TimerPeriod(leftWindow, kPlayheadTimerId).has_value());
    EXPECT_TRUE(PlayNextStep(right->sequencer, rightWindow)) << "step 0";
    EXPECT_TRUE(PlayNextStep(right->sequencer, rightWindow)) << "step 1";
    EXPECT_EQ(right->sequencer.transport.currentStep, 1u);
    EXPECT_FALSE(PlayNextStep(left->sequencer, leftWindow, 20'000));
    EXPECT_EQ(left->sequencer.transport.currentStep, 0u);

    // Zooming one window leaves the other's scale alone.
    const double rightScale = right->ui.layoutScale;
    headless::DeliverEvent(leftWindow, platform::KeyDownEvent{platform::kKeyMinus, {false, true}});
    EXPECT_LT(left->ui.layoutScale, 1.0);
    EXPECT_EQ(right->ui.layoutScale, rightScale);
}

TEST_F(TwoMachinesTest, EachToolWindowAndMidiPortReachOnlyItsOwnMachine) {
    const auto left = std::make_unique<Machine>();
    const auto right = std::make_unique<Machine>();
    const platform::WindowHandle leftWindow = CreateMachineWindow(*left, kLeftRect);
    const platform::WindowHandle rightWindow = CreateMachineWindow(*right, kRightRect);

    // The Effects windows: a send moved in the left one sets the left engine's send.
    ShowEffectsWindow(left->ui, leftWindow);
    ShowEffectsWindow(right->ui, rightWindow);
    const platform::WindowHandle leftEffects = EffectsToolWindow(left->ui);
    ASSERT_NE(leftEffects, nullptr);
    ASSERT_NE(leftEffects, EffectsToolWindow(right->ui));
    ASSERT_TRUE(headless::MoveSlider(leftEffects, kEffectsSendSliderId + 3, 80));
    EXPECT_FLOAT_EQ(left->sound.audioEngine.GetSend(3), 0.8f);
    EXPECT_FLOAT_EQ(right->sound.audioEngine.GetSend(3), 0.0f);

    // Two inputs open at once; what the right port receives reaches the right window.
    ASSERT_TRUE(OpenMidiInput(left->midi, 0));
    ASSERT_TRUE(OpenMidiInput(right->midi, 1));
    EXPECT_EQ(headless::OpenHeadlessMidiPortCount(), 2u);
    ASSERT_EQ(headless::OpenHeadlessMidiPort(), 1u);
    headless::TakePostedMessages();  // the connection notifications
    ASSERT_TRUE(headless::FeedHeadlessMidi({0xB0, 7, 100}));
    const std::vector<headless::PostedMessage> posted = headless::TakePostedMessages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, rightWindow);

    // Closing one machine's input leaves the other's open.
    CloseMidiInput(right->midi);
    EXPECT_EQ(headless::OpenHeadlessMidiPortCount(), 1u);
    EXPECT_TRUE(left->midi.midiPort.open);
}

TEST_F(TwoMachinesTest, EachOutputPlaysOnlyItsOwnEngine) {
    const auto left = std::make_unique<Machine>();
    const auto right = std::make_unique<Machine>();
    ASSERT_TRUE(left->sound.audioEngine.OpenOutput());
    const platform::AudioOutputHandle leftDevice = headless::OpenHeadlessAudioDevice();
    ASSERT_TRUE(right->sound.audioEngine.OpenOutput());
    const platform::AudioOutputHandle rightDevice = headless::OpenHeadlessAudioDevice();
    ASSERT_NE(leftDevice, rightDevice);

    left->sound.audioEngine.TriggerVoice(SampleOfOneLoudFrame(*left), 1.0f);
    // The voice starts in the next period its device pulls; nothing is rendered ahead.
    EXPECT_TRUE(AnyLoud(headless::PullHeadlessAudio(leftDevice, kBlockFrames)));
    EXPECT_FALSE(AnyLoud(headless::PullHeadlessAudio(rightDevice, kBlockFrames)));
}

TEST_F(TwoMachinesTest, AMachineDestroyedWhilePlayingClosesWhatItHadOpenFirst) {
    auto machine = std::make_unique<Machine>();
    const platform::WindowHandle window = CreateMachineWindow(*machine, kLeftRect);
    ASSERT_TRUE(machine->sound.audioEngine.OpenOutput());
    ASSERT_TRUE(OpenMidiInput(machine->midi, 0));
    machine->sequencer.panel.tempoBpm = 240.0;
    ASSERT_TRUE(PressAt(window, "sw_007"));
    ASSERT_TRUE(machine->sequencer.transport.running);
    ASSERT_EQ(headless::HeadlessAudioRecordNow().openDevices, 1);
    const platform::AudioOutputHandle device = headless::OpenHeadlessAudioDevice();
    ASSERT_FALSE(headless::PullHeadlessAudio(device, kBlockFrames).empty());
    ASSERT_EQ(machine->sound.audioEngine.TimelineFiguresNow().steps, 1u) << "its device played step 0";

    machine.reset();

    EXPECT_FALSE(platform::WindowExists(window)) << "its window would hand events to a machine that is gone";
    EXPECT_EQ(headless::HeadlessAudioRecordNow().openDevices, 0);
    EXPECT_EQ(headless::HeadlessAudioRecordNow().closes, 1);
    EXPECT_EQ(headless::OpenHeadlessMidiPortCount(), 0u);
    EXPECT_FALSE(headless::FeedHeadlessMidi({0xF8})) << "the MIDI thread still delivers to it";
    EXPECT_TRUE(headless::PullHeadlessAudio(device, kBlockFrames).empty()) << "its device still pulls from it";
    // Nothing posts any more, not even to the window that went.
    headless::TakePostedMessages();
    const std::size_t refused = headless::RefusedPostCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // three steps at 240 BPM
    EXPECT_TRUE(headless::TakePostedMessages().empty());
    EXPECT_EQ(headless::RefusedPostCount(), refused);
}

}  // namespace
}  // namespace quillmark::testing
