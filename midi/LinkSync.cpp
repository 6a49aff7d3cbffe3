/*
 * Keeps the panel's tempo and a Link session's in step while Link is the step source. The session
 * is made once, on the first choice, and afterwards only enabled and disabled. FollowLinkSession
 * polls it and moves the panel; PassTempoToLink sends the panel's own changes out through the
 * engine's timeline, and the `following` flag they share stops a tempo from echoing between them.
 */
#include "midi/LinkSync.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "audio/AudioEngine.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiPart.h"
#include "midi/SettingsFile.h"
#include "sequencer/Playhead.h"
#include "sequencer/Tempo.h"

namespace quillmark {

namespace {

constexpr char16_t kLinkSource[] = u"link";

bool LinkRemembered() {
    const std::optional<std::u16string> source = ReadSetting(kSyncSection, kSyncSourceKey);
    return source && *source == kLinkSource;
}

void ChooseLink(MidiPart& midi, platform::WindowHandle window) {
    LinkSync& link = midi.linkSync;
    if (link.session == nullptr) {
        link.session = platform::CreateLinkSession(midi.sequencer.panel.tempoBpm);
        // Leaves before the source is changed, so after a failed creation the steps keep the
        // source they had.
        if (link.session == nullptr) return;
        link.engine.SetLinkSession(link.session);
    }
    platform::EnableLinkStartStopSync(link.session, true);
    platform::EnableLinkSession(link.session, true);
    // Values no session reports, so the next FollowLinkSession refreshes the sync line.
    link.shownTempo = -1.0;
    link.shownPeers = static_cast<std::size_t>(-1);
    midi.sequencer.transport.source = StepSource::link;
    ResetClockMeasurement(midi);
    PassClockSource(midi.sequencer, window);
    UpdateSyncDisplay(midi);
    RepaintTempoReadout(window);
}

}  // namespace

LinkSync::~LinkSync() {
    if (session == nullptr) return;
    engine.SetLinkSession(nullptr);
    platform::DestroyLinkSession(session);
}

bool LinkAvailable() { return platform::LinkAvailable(); }

void SelectLink(MidiPart& midi, platform::WindowHandle window) {
    if (!platform::LinkAvailable()) return;
    ChooseLink(midi, window);
    // The source tells whether ChooseLink succeeded; a failed choice is not remembered, and one
    // already remembered is not written again.
    if (midi.sequencer.transport.source == StepSource::link && !LinkRemembered()) {
        WriteSetting(midi, kSyncSection, kSyncSourceKey, kLinkSource);
    }
}

void LeaveLink(MidiPart& midi) {
    StepSource& source = midi.sequencer.transport.source;
    if (source == StepSource::link) source = StepSource::internalTempo;
    if (midi.linkSync.session != nullptr) platform::EnableLinkSession(midi.linkSync.session, false);
}

void RestoreSyncSource(MidiPart& midi, platform::WindowHandle window) {
    if (platform::LinkAvailable() && LinkRemembered()) ChooseLink(midi, window);
}

void FollowLinkSession(MidiPart& midi, platform::WindowHandle window) {
    LinkSync& link = midi.linkSync;
    if (midi.sequencer.transport.source != StepSource::link || link.session == nullptr) return;
    const double tempo = platform::LinkSessionTempo(link.session);
    const std::size_t peers = platform::LinkPeerCount(link.session);
    // The panel is compared with the clamped tempo: at a session tempo of 300 the panel settles at
    // 240 and the difference is 0, where the raw tempo would set it again on every call.
    const double steps = std::clamp(tempo, kLinkMinBpm, kLinkMaxBpm);
    if (std::fabs(steps - midi.sequencer.panel.tempoBpm) >= 0.005) {
        // Without the flag a session at 300 would be sent the panel's 240 and be slowed for every
        // peer.
        link.following = true;
        SetTempoBpm(midi.sequencer, window, steps);
        link.following = false;
    }
    // Compares the unclamped tempo, so a move from 300 to 310 still reaches the line though the
    // steps stay at 240.
    if (tempo != link.shownTempo || peers != link.shownPeers) {
        link.shownTempo = tempo;
        link.shownPeers = peers;
        UpdateSyncDisplay(midi);
    }
}

void PassTempoToLink(MidiPart& midi) {
    LinkSync& link = midi.linkSync;
    if (link.following || midi.sequencer.transport.source != StepSource::link || link.session == nullptr) return;
    const double bpm = midi.sequencer.panel.tempoBpm;
    link.engine.EditTimeline([bpm](StepTimeline& timeline) { RequestLinkTempo(timeline, bpm); });
}

void FormatLinkSyncLine(const MidiPart& midi, char* line, std::size_t size) {
    const platform::LinkSessionHandle session = midi.linkSync.session;
    const double tempo = platform::LinkSessionTempo(session);
    const auto peers = static_cast<unsigned long>(platform::LinkPeerCount(session));
    const double steps = std::clamp(tempo, kLinkMinBpm, kLinkMaxBpm);
    // Clamping returns a tempo in range unchanged, so exact comparison is enough: 300 gives "BPM:
    // 300.00 ... STEPS AT 240.00", 120 gives the short form.
    if (steps != tempo) {
        std::snprintf(line, size, "SYNC: LINK BPM: %.2f PEERS: %lu STEPS AT %.2f", tempo, peers, steps);
    } else {
        std::snprintf(line, size, "SYNC: LINK BPM: %.2f PEERS: %lu", tempo, peers);
    }
}

}  // namespace quillmark
