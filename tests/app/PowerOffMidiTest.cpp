// The machine's end while it leads a run and sends its clock and notes through a port of the
// system's MIDI (the headless twin, which records every message with its time): the Stop and
// the note-off of every note leave before the port closes, however the machine ends. A device
// that renders nothing more, or a port gone, holds the end up no longer than its limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "app/Machine.h"
#include "midi/MidiOut.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "platform/MainWindow.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessDirectories.h"
#include "platform/headless/HeadlessMainWindow.h"
#include "platform/headless/HeadlessMidiOutput.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/AppMessages.h"
#include "sequencer/Playhead.h"
#include "sequencer/StepPlayback.h"
#include "tests/files/TempFolder.h"

namespace quillmark::testing {
namespace {

namespace headless = platform::headless;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr char kSynth[] = "ALSA: synth 20:0";
constexpr uint32_t kPeriod = 512;

class PowerOffMidi : public ::testing::Test {
public:
    void SetUp() override {
        platform::SetProgramDirectoryOverride(settings.Path());
        platform::SetUserConfigDirectoryOverride(settings / "config");
    }
    void TearDown() override {
        EndCase();
        platform::SetProgramDirectoryOverride("");
        platform::SetUserConfigDirectoryOverride("");
    }

    // A fresh machine with its window, leading a run through the synth's port.
    void BeginCase() {
        headless::ResetHeadlessWindows();
        headless::ResetHeadlessAudio();
        headless::ResetHeadlessMidiOutput();
        headless::SetHeadlessMidiOutputPorts({kSynth});
        quit.store(false);
        machine = std::make_unique<Machine>();
        window = CreateMachineWindow(*machine, {0, 20, 1618, 20 + 1040});
        ASSERT_NE(window, nullptr);
        // One line sounding on every step, its clock and notes out.
        SequencerPart& sequencer = machine->sequencer;
        sequencer.panel.toggleBits.set(static_cast<std::size_t>(LineControls(0).switchA));
        sequencer.panel.sliderOffsets[static_cast<std::size_t>(LineControls(0).slider)] = 650;
        for (auto& hole : sequencer.transport.livePattern[0]) hole = true;
        PublishStepScore(sequencer);
        SetClockOut(machine->midi, true);
        SetNotesOut(machine->midi, true);
    }
    void EndCase() {
        StopDevice();
        machine.reset();
        headless::ResetHeadlessAudio();
        headless::ResetHeadlessMidiOutput();
        headless::ResetHeadlessWindows();
    }

    // The output as a sound server runs it: a period every period's time from its start,
    // each stamped with its time, until StopDevice (or never, for a device that hangs).
    void StartDevice(bool renders = true) {
        headless::SetHeadlessAudioStartTime(steady_clock::now());
        ASSERT_TRUE(machine->sound.audioEngine.OpenOutput());
        ASSERT_TRUE(ChooseMidiOutDestination(machine->midi, u"ALSA: synth 20:0"));
        if (!renders) return;
        device = std::thread([this, start = steady_clock::now()] {
            for (uint64_t i = 1; !quit.load(); ++i) {
                std::this_thread::sleep_until(start + std::chrono::nanoseconds(i * kPeriod * 1'000'000'000ull / 48000));
                headless::PullHeadlessAudio(kPeriod);
            }
        });
    }
    void StopDevice() {
        quit.store(true);
        if (device.joinable()) device.join();
    }
    void PressPowerSwitch() {
        const platform::PixelRect r = ElementClientRect(window, FindElementRow("pw_001"), 0);
        const int32_t x = (r.left + r.right) / 2;
        const int32_t y = (r.top + r.bottom) / 2;
        headless::DeliverEvent(window, platform::LeftPressEvent{x, y});
        headless::DeliverEvent(window, platform::LeftReleaseEvent{x, y});
    }

    TempFolder settings;
    std::unique_ptr<Machine> machine;
    platform::WindowHandle window = nullptr;
    std::thread device;
    std::atomic<bool> quit{false};
};

TEST_F(PowerOffMidi, TheStopAndEveryNoteOffLeaveBeforeThePortClosesHoweverTheMachineEnds) {
    const struct {
        const char* what;
        std::function<void(PowerOffMidi&)> end;
    } ends[] = {
        {"Escape", [](PowerOffMidi& t) { headless::DeliverEvent(t.window, platform::KeyDownEvent{platform::kKeyEscape, {}}); }},
        {"the system's close", [](PowerOffMidi& t) { headless::DeliverEvent(t.window, platform::CloseEvent{}); }},
        {"the power switch",
         [](PowerOffMidi& t) {
             t.PressPowerSwitch();
             headless::FireTimer(t.window, kPowerOffTimerId);  // at once: its second has not passed
         }},
        {"the machine's destruction", [](PowerOffMidi& t) { t.machine.reset(); }},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(e.what);
        BeginCase();
        StartDevice();
        StartPlaying(machine->sequencer, window);
        // A few steps, and into one whose note is still sounding.
        ASSERT_TRUE(headless::WaitForHeadlessMidiOutput(16, milliseconds(3000)));
        std::this_thread::sleep_for(milliseconds(3));

        const steady_clock::time_point ending = steady_clock::now();
        e.end(*this);
        const steady_clock::duration took = steady_clock::now() - ending;
        EXPECT_EQ(headless::OpenHeadlessMidiOutputCount(), 0u) << "the port is closed";
        StopDevice();

        const std::vector<headless::SentOutMessage> sent = headless::TakeHeadlessMidiOutput();
        const auto stop = std::find_if(sent.begin(), sent.end(), [](const auto& m) { return m.bytes == Bytes{0xFC}; });
        ASSERT_NE(stop, sent.end()) << "the follower is told to stop";
        EXPECT_GE(stop->sentAt, stop->due) << "at its time, not before";
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& m) { return m.bytes == Bytes{0xFC}; }), 1);
        for (auto m = stop + 1; m != sent.end(); ++m) EXPECT_EQ(m->bytes[0], 0x89) << "only note-offs after the Stop";
        std::array<int, 128> sounding{};
        for (const auto& m : sent) {
            if (m.bytes[0] == 0x99) ++sounding[m.bytes[1]];
            if (m.bytes[0] == 0x89) --sounding[m.bytes[1]];
        }
        EXPECT_EQ(*std::max_element(sounding.begin(), sounding.end()), 0) << "a note left hanging";
        EXPECT_LT(took, kMidiOutFinishLimit);
        EndCase();
    }
}

TEST_F(PowerOffMidi, ADeviceThatRendersNothingOrAPortGoneHoldsTheEndUpNoLongerThanItsLimit) {
    for (const bool portGone : {false, true}) {
        SCOPED_TRACE(portGone);
        BeginCase();
        StartDevice(false);
        // The run is rendered a period and the device hangs; the Stop it has to send is never
        // rendered.
        StartPlaying(machine->sequencer, window);
        headless::PullHeadlessAudio(kPeriod);
        if (portGone) headless::VanishHeadlessMidiOutput(kSynth);

        const steady_clock::time_point ending = steady_clock::now();
        headless::DeliverEvent(window, platform::KeyDownEvent{platform::kKeyEscape, {}});
        const steady_clock::duration took = steady_clock::now() - ending;
        EXPECT_TRUE(headless::WasDestroyed(window));
        EXPECT_EQ(headless::OpenHeadlessMidiOutputCount(), 0u);
        EXPECT_LT(took, kMidiOutFinishLimit + milliseconds(100));
        if (portGone) {
            EXPECT_LT(took, milliseconds(100)) << "nothing to wait for where nothing goes";
        }
        EndCase();
    }
}

}  // namespace
}  // namespace quillmark::testing
