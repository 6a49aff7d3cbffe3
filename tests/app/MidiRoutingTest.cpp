// WM_APP_MIDI through the main window: notifications to their handlers, every other word to
// the message handler; learn takes a press before any control does; the close shuts the
// input.

#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "platform/headless/HeadlessDirectories.h"
#include "platform/headless/HeadlessMidiInput.h"
#include "sequencer/AppMessages.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark::testing {
namespace {

// The machine's MIDI side is fresh with it; the driver's ports are reset, and the settings
// go to a folder of the test's own.
class MidiRouting : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        platform::SetProgramDirectoryOverride(settings.Path());
        headless::ResetHeadlessMidi();
    }
    void TearDown() override {
        CloseMidiInput(machine.midi);  // while the settings still go to the test's folder
        headless::ResetHeadlessMidi();
        platform::SetProgramDirectoryOverride("");
        MainWindowTest::TearDown();
    }
    TempFolder settings;
    void Post(uintptr_t wParam, intptr_t lParam = 0) {
        platform::PostAppMessage(window, WM_APP_MIDI, wParam, lParam);
        headless::PumpPostedMessages();
    }
    void Press(ClientPoint p) {
        headless::DeliverEvent(window, platform::LeftPressEvent{p.x, p.y});
        headless::DeliverEvent(window, platform::LeftReleaseEvent{p.x, p.y});
    }
};

TEST_F(MidiRouting, NotificationsAndMessagesEachReachTheirHandler) {
    const Transport& transport = machine.sequencer.transport;
    const MidiPort& port = machine.midi.midiPort;
    Post(0x10004);
    EXPECT_EQ(transport.source, StepSource::midiClock);
    Post(0x10003);
    EXPECT_NE(transport.source, StepSource::midiClock);
    Post(0x10001);
    EXPECT_TRUE(machine.midi.learnState.learnArmed);
    Post(0x10002);
    EXPECT_FALSE(machine.midi.learnState.learnArmed);
    EXPECT_EQ(port.statusText, u"All MIDI mappings cleared");
    Post(0x643C90);
    EXPECT_EQ(port.statusText, u"Received: NOTE ON 60 Value 100 CH 1");
    Post(0x10000, 0);
    EXPECT_EQ(port.statusText, u"No MIDI device connected");
}

// The bytes reach the engine's timeline from the MIDI thread and the window through the
// posted messages; the window shows what the timeline played, whichever comes first.
TEST_F(MidiRouting, BytesFromTheDriverPlayTheMachineThroughThePostedMessages) {
    headless::SetHeadlessMidiPorts({{4, "JACK: midi_clock:mclk_out"}});
    ASSERT_TRUE(OpenMidiInput(machine.midi, 4));
    Post(0x10004);
    const Transport& transport = machine.sequencer.transport;
    AudioEngine& engine = machine.sound.audioEngine;
    // The messages handled before the next period is rendered: the playhead timer, which
    // runs under the MIDI clock even while stopped, shows what the period played.
    headless::FeedHeadlessMidi({0xFA});
    for (int i = 0; i < 12; ++i) headless::FeedHeadlessMidi({0xF8});
    headless::PumpPostedMessages();
    EXPECT_FALSE(transport.running);
    RenderFrames(engine, kBlockFrames);
    EXPECT_TRUE(headless::FireTimer(window, kPlayheadTimerId));
    EXPECT_EQ(machine.midi.midiPort.statusText, u"Connected - no profile found. Press LEARN.");
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 2u);
    EXPECT_TRUE(machine.midi.midiClock.clockSeen);
    // The period rendered first: the message shows it.
    headless::FeedHeadlessMidi({0xFC});
    RenderFrames(engine, kBlockFrames);
    headless::PumpPostedMessages();
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(transport.currentStep, 2u);
    EXPECT_EQ(engine.TimelineFiguresNow().bytesByTime, 14u);
}

TEST_F(MidiRouting, WhileArmedAPressPicksTheControlAndTheControlDoesNotReact) {
    Post(0x10001);
    const ClientPoint run = CentreOf("sw_007");
    Transport& transport = machine.sequencer.transport;
    Press(run);
    EXPECT_FALSE(transport.running) << "the run switch did not start";
    EXPECT_EQ(machine.midi.learnState.learnTarget, "sw_007");
    Press(run);
    EXPECT_TRUE(transport.running) << "waiting for a controller, the mouse works again";
    StopPlaying(machine.sequencer, window);
}

TEST_F(MidiRouting, TheCloseShutsTheInput) {
    headless::SetHeadlessMidiPorts({{4, "JACK: midi_clock:mclk_out"}});
    ASSERT_TRUE(OpenMidiInput(machine.midi, 4));
    platform::DestroyWindowNow(window);
    EXPECT_FALSE(headless::OpenHeadlessMidiPort().has_value());
    EXPECT_FALSE(machine.midi.midiPort.open);
}

}  // namespace
}  // namespace quillmark::testing
