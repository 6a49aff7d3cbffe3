// WM_APP_MIDI through the main window: notifications to their handlers, every other word to
// the message handler; learn takes a press before any control does; the close shuts the
// input.

#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "platform/headless/HeadlessMidiInput.h"
#include "sequencer/AppMessages.h"
#include "tests/app/MainWindowFixture.h"

namespace quillmark::testing {
namespace {

// The MIDI state is global and outlives a test, so it is reset both before and after each one.
class MidiRouting : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Reset();
        // The owner is set after the base has created the window and after the reset, which could
        // otherwise wipe it. Posted MIDI messages need this handle to reach the main window.
        midiPort.ownerWindow = window;
    }
    void TearDown() override {
        Reset();
        MainWindowTest::TearDown();
    }
    static void Reset() {
        // The input is closed while the port still has its state; the headless driver is reset
        // last, with nothing open on it.
        CloseMidiInput(midiPort);
        ResetMidiPort(midiPort);
        ResetMidiClockSync();
        ResetMidiLearn();
        ResetMidiProfiles();
        headless::ResetHeadlessMidi();
    }
    // Posts and pumps in one go, so the effect can be checked on the next line.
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
    // The words 0x10000 to 0x10004 are notifications: 4 and 3 switch the clock sync on and off, 1
    // arms learning, 2 disarms it and clears the mappings.
    Post(0x10004);
    EXPECT_TRUE(midiClockSync);
    Post(0x10003);
    EXPECT_FALSE(midiClockSync);
    Post(0x10001);
    EXPECT_TRUE(learnState.learnArmed);
    Post(0x10002);
    EXPECT_FALSE(learnState.learnArmed);
    EXPECT_EQ(midiPort.statusText, u"All MIDI mappings cleared");
    // A message word carries the status in its low byte: 0x90 is note on for channel 1, then 0x3C
    // = 60 is the note and 0x64 = 100 the velocity.
    Post(0x643C90);
    EXPECT_EQ(midiPort.statusText, u"Received: NOTE ON 60 Value 100 CH 1");
    Post(0x10000, 0);
    EXPECT_EQ(midiPort.statusText, u"No MIDI device connected");
}

TEST_F(MidiRouting, BytesFromTheDriverPlayTheMachineThroughThePostedMessages) {
    headless::SetHeadlessMidiPorts({{4, "JACK: midi_clock:mclk_out"}});
    ASSERT_TRUE(OpenMidiInput(midiPort, 4));
    // Clock sync has to be on before the start byte, or the clocks would not move the steps.
    Post(0x10004);
    headless::FeedHeadlessMidi({0xFA});
    // MIDI sends 24 clocks per quarter note, thus 6 per sixteenth step: 12 clocks after the start
    // byte 0xFA lead to step 2.
    for (int i = 0; i < 12; ++i) headless::FeedHeadlessMidi({0xF8});
    headless::PumpPostedMessages();
    EXPECT_EQ(midiPort.statusText, u"Connected - no profile found. Press LEARN.");
    EXPECT_TRUE(running);
    EXPECT_EQ(currentStep, 2u);
    EXPECT_TRUE(midiClock.clockSeen);
    // 0xFC is the MIDI stop byte.
    headless::FeedHeadlessMidi({0xFC});
    headless::PumpPostedMessages();
    EXPECT_FALSE(running);
}

TEST_F(MidiRouting, WhileArmedAPressPicksTheControlAndTheControlDoesNotReact) {
    Post(0x10001);
    const ClientPoint run = CentreOf("sw_007");
    // The first press is used up by learning and names the target; the second reaches the switch.
    Press(run);
    EXPECT_FALSE(running) << "the run switch did not start";
    EXPECT_EQ(learnState.learnTarget, "sw_007");
    Press(run);
    EXPECT_TRUE(running) << "waiting for a controller, the mouse works again";
    // The second press started the transport, so it is stopped again here.
    running = false;
    StopStepClock();
}

TEST_F(MidiRouting, TheCloseShutsTheInput) {
    headless::SetHeadlessMidiPorts({{4, "JACK: midi_clock:mclk_out"}});
    ASSERT_TRUE(OpenMidiInput(midiPort, 4));
    // Nothing here closes the input explicitly; destroying the window must do it, on the driver's
    // side and in the port's own flag.
    platform::DestroyWindowNow(window);
    EXPECT_FALSE(headless::OpenHeadlessMidiPort().has_value());
    EXPECT_FALSE(midiPort.open);
}

}  // namespace
}  // namespace quillmark::testing
