// The shared transport as a step source on the MIDI floor: choosing it (also by the device
// window's notification), the sync line and read-out that follow it, the timebase master
// option, and both remembered in the settings file for the next start.

#include <optional>
#include <string>

#include "midi/SettingsFile.h"
#include "platform/headless/HeadlessAudio.h"
#include "sequencer/Playhead.h"
#include "tests/midi/MidiFixture.h"

namespace quillmark::midi_test {
namespace {

// Each test starts with an open output that shares its transport; sharing is set before the open
// because it is a property of the output. Period plays one audio period and then does the playhead
// timer's work by hand, as no message loop runs here.
class JackTransportSync : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioSharesTransport(true);
        ASSERT_TRUE(sound.audioEngine.OpenOutput());
    }
    void TearDown() override {
        sound.audioEngine.CloseOutput();
        headless::ResetHeadlessAudio();
        MidiTest::TearDown();
    }
    // A period with the transport at `frame`, then the playhead timer's tick.
    void Period(bool rolling, uint64_t frame, std::optional<double> bpm) {
        // Without a tempo the position says it has no beats, and the 0.0 in the tempo field must
        // then not be read as one.
        platform::TransportPosition position;
        position.rolling = rolling;
        position.frame = frame;
        position.hasBeats = bpm.has_value();
        position.beatsPerMinute = bpm.value_or(0.0);
        headless::QueueHeadlessTransport(position);
        // The queued position is taken up while this period is rendered, so it is queued first and
        // the display is brought up to date afterwards. A failed ASSERT in here leaves this helper
        // only, not the test that called it.
        ASSERT_FALSE(headless::PullHeadlessAudio(512).empty());
        ASSERT_TRUE(headless::TimerPeriod(window_, kPlayheadTimerId).has_value()) << "the timer watches the transport";
        ShowTimeline(sequencer, window_);
        ShowJackTransport(midi(), window_);
    }
    std::u16string SyncLine() const { return midi().midiClock.syncLine; }
    // Reads the settings file and not the MIDI part, so it proves what the next start will find.
    static std::optional<std::u16string> Saved(const char16_t* key) { return ReadSetting(u"Sync", key); }
};

TEST_F(JackTransportSync, TheSyncLineAndTheReadOutFollowTheTransport) {
    // The panel's own tempo, set apart from the transport's 100 and 133 so that the fall back to
    // it after the stop can be seen.
    panel.tempoBpm = 120.0;
    PassTempo(sequencer);
    HandleMidiNotification(midi(), window_, kMidiSelectJackTransport, 0);
    EXPECT_EQ(sequencer.transport.source, StepSource::jackTransport);
    EXPECT_NE(sequencer.transport.source, StepSource::midiClock);
    EXPECT_EQ(SyncLine(), u"SYNC: JACK TRANSPORT Waiting for transport...");
    EXPECT_TRUE(TempoFollowsExternalClock(midi())) << "green under any external source";

    // A tempo is known but the transport stands still, so the line goes on waiting. It is rolling
    // that ends the wait, as the next period shows at the same frame.
    Period(false, 0, 100.0);
    EXPECT_EQ(SyncLine(), u"SYNC: JACK TRANSPORT Waiting for transport...");
    Period(true, 0, 100.0);
    EXPECT_EQ(SyncLine(), u"SYNC: JACK TRANSPORT BPM: 100.00");
    EXPECT_DOUBLE_EQ(TempoShown(midi()), 100.0);
    EXPECT_TRUE(sequencer.transport.running) << "the run started with the transport";
    // The frame moves on by 512, the length of the period, so the transport rolls on without a
    // jump while its tempo changes.
    Period(true, 512, 133.0);
    EXPECT_EQ(SyncLine(), u"SYNC: JACK TRANSPORT BPM: 133.00");
    Period(true, 1024, std::nullopt);
    EXPECT_EQ(SyncLine(), u"SYNC: JACK TRANSPORT BPM: 133.00") << "no bar and beat keeps the tempo";
    Period(false, 1536, 133.0);
    EXPECT_EQ(SyncLine(), u"SYNC: JACK TRANSPORT Waiting for transport...");
    EXPECT_FALSE(sequencer.transport.running);
    // Once the transport stops, its last tempo of 133 is dropped and the panel's 120 is shown
    // again.
    EXPECT_DOUBLE_EQ(TempoShown(midi()), 120.0);

    // The other two choices keep their lines and leave the transport alone.
    HandleMidiNotification(midi(), window_, kMidiSelectMidiClock, 0);
    EXPECT_NE(sequencer.transport.source, StepSource::jackTransport);
    EXPECT_EQ(SyncLine(), u"SYNC: MIDI CLOCK Waiting for clock...");
    HandleMidiNotification(midi(), window_, kMidiSelectInternalClock, 0);
    EXPECT_EQ(SyncLine(), u"SYNC: INTERNAL BPM: 120.00");
    EXPECT_FALSE(TempoFollowsExternalClock(midi()));
}

TEST_F(JackTransportSync, AvailableOnlyWhileTheOutputSharesTheTransport) {
    EXPECT_TRUE(JackTransportAvailable(midi()));
    // Two conditions are taken apart: first no output is open at all, then one is open that does
    // not share its transport.
    sound.audioEngine.CloseOutput();
    EXPECT_FALSE(JackTransportAvailable(midi()));
    headless::SetHeadlessAudioSharesTransport(false);
    ASSERT_TRUE(sound.audioEngine.OpenOutput());
    EXPECT_FALSE(JackTransportAvailable(midi()));
}

TEST_F(JackTransportSync, TheChoicesAreSavedAndComeBackAtTheNextStart) {
    panel.tempoBpm = 133.0;
    PassTempo(sequencer);
    SelectJackTransport(midi(), window_);
    // As timebase master the output gives the panel's tempo to the transport, hence the 133
    // expected below.
    EXPECT_TRUE(SetJackTimebaseMaster(midi(), true));
    EXPECT_EQ(Saved(u"Source"), std::u16string(u"jack"));
    EXPECT_EQ(Saved(u"JackTimebaseMaster"), std::u16string(u"1"));
    EXPECT_NEAR(headless::HeadlessTimebaseTempo().value_or(0.0), 133.0, 1e-9);

    // The next start: a fresh MIDI part and output, then the settings read back.
    sound.audioEngine.SetTimebaseMaster(false);
    sequencer.transport.source = StepSource::internalTempo;
    RenewMidiPart();
    sound.audioEngine.CloseOutput();
    ASSERT_TRUE(sound.audioEngine.OpenOutput());
    EXPECT_FALSE(headless::HeadlessTimebaseTempo().has_value());
    RestoreSyncSettings(midi(), window_);
    EXPECT_EQ(sequencer.transport.source, StepSource::jackTransport);
    EXPECT_EQ(midi().midiClock.syncLine, u"SYNC: JACK TRANSPORT Waiting for transport...");
    EXPECT_TRUE(JackTimebaseMasterWanted(midi()));
    // The file holds the option but the tempo comes from the panel, which has kept its 133 through
    // the restart.
    EXPECT_NEAR(headless::HeadlessTimebaseTempo().value_or(0.0), 133.0, 1e-9);

    // Turned off and another source: both saved.
    EXPECT_FALSE(SetJackTimebaseMaster(midi(), false));
    EXPECT_FALSE(headless::HeadlessTimebaseTempo().has_value());
    SelectMidiClock(midi(), window_);
    EXPECT_EQ(Saved(u"Source"), std::u16string(u"midi"));
    EXPECT_EQ(Saved(u"JackTimebaseMaster"), std::u16string(u"0"));
    // Set to a third source, so that the MIDI clock found below can only have come from the file.
    sequencer.transport.source = StepSource::internalTempo;
    RenewMidiPart();
    RestoreSyncSettings(midi(), window_);
    EXPECT_EQ(sequencer.transport.source, StepSource::midiClock);
    EXPECT_FALSE(JackTimebaseMasterWanted(midi()));
}

}  // namespace
}  // namespace quillmark::midi_test
