// Choosing a Link session as the step source on the MIDI floor, over the headless session:
// off until chosen, the sync line with tempo and peers, the panel following the session's
// tempo (clamped for the steps) and sending its own, and the choice remembered.
#include <gtest/gtest.h>

#include <string>

#include "audio/AudioEngine.h"
#include "midi/LinkSync.h"
#include "midi/SettingsFile.h"
#include "sequencer/Tempo.h"
#include "platform/headless/HeadlessLinkSession.h"
#include "tests/midi/MidiFixture.h"

namespace quillmark::midi_test {
namespace {

class LinkSyncTest : public MidiTest {
protected:
    platform::LinkSessionHandle Session() const { return midi().linkSync.session; }
    StepSource TimelineSource() {
        return sequencer.sound.audioEngine.EditTimeline([](StepTimeline& t) { return t.source; });
    }
};

TEST_F(LinkSyncTest, LinkIsOffUntilChosenThenFollowsTempoAndPeers) {
    EXPECT_TRUE(LinkAvailable());
    EXPECT_EQ(Session(), nullptr) << "no session before the user chooses Link";
    HandleMidiNotification(midi(), window_, kMidiSelectLink, 0);
    ASSERT_NE(Session(), nullptr);
    EXPECT_TRUE(platform::LinkSessionEnabled(Session()));
    EXPECT_TRUE(platform::HeadlessLinkState(Session()).startStopSync);
    EXPECT_EQ(TimelineSource(), StepSource::link);
    EXPECT_TRUE(TempoFollowsExternalClock(midi()));

    platform::SetHeadlessLinkPeers(Session(), 1);
    struct Case {
        double sessionBpm;
        double panelBpm;
        const char* line;
    };
    for (const Case c : {Case{120.0, 120.0, "SYNC: LINK BPM: 120.00 PEERS: 1"},
                         Case{133.0, 133.0, "SYNC: LINK BPM: 133.00 PEERS: 1"},
                         Case{300.0, 240.0, "SYNC: LINK BPM: 300.00 PEERS: 1 STEPS AT 240.00"},
                         Case{20.0, 40.0, "SYNC: LINK BPM: 20.00 PEERS: 1 STEPS AT 40.00"}}) {
        SCOPED_TRACE(c.sessionBpm);
        platform::SetHeadlessLinkPeerTempo(Session(), c.sessionBpm, std::chrono::steady_clock::now());
        FollowLinkSession(midi(), window_);
        EXPECT_DOUBLE_EQ(sequencer.panel.tempoBpm, c.panelBpm);
        EXPECT_EQ(SyncLine(), c.line);
        // Taking the session's tempo sends nothing back (a clamp would move the session).
        EXPECT_EQ(sequencer.sound.audioEngine.EditTimeline([](StepTimeline& t) { return t.link.requestedTempo; }), 0.0);
    }

    // The panel's own change goes to the session through the timeline.
    SetTempoBpm(sequencer, window_, 100.0);
    EXPECT_EQ(sequencer.sound.audioEngine.EditTimeline([](StepTimeline& t) { return t.link.requestedTempo; }), 100.0);

    SelectInternalClock(midi(), window_);
    EXPECT_FALSE(platform::LinkSessionEnabled(Session()));
    EXPECT_EQ(TimelineSource(), StepSource::internalTempo);
    EXPECT_EQ(SyncLine(), "SYNC: INTERNAL BPM: 100.00");
}

TEST_F(LinkSyncTest, TheChoiceIsRememberedAndLinkComesBackAtStart) {
    RestoreSyncSource(midi(), window_);
    EXPECT_EQ(Session(), nullptr) << "nothing remembered: Link stays off";
    SelectLink(midi(), window_);
    EXPECT_EQ(ReadSetting(u"Sync", u"Source"), u"link");

    RenewMidiPart();
    EXPECT_EQ(Session(), nullptr);
    RestoreSyncSource(midi(), window_);
    ASSERT_NE(Session(), nullptr);
    EXPECT_TRUE(platform::LinkSessionEnabled(Session()));
    EXPECT_EQ(TimelineSource(), StepSource::link);

    SelectMidiClock(midi(), window_);
    EXPECT_EQ(ReadSetting(u"Sync", u"Source"), u"midi");
    RenewMidiPart();
    RestoreSyncSource(midi(), window_);
    EXPECT_EQ(Session(), nullptr);
}

}  // namespace
}  // namespace quillmark::midi_test
