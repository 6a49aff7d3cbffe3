#pragma once
// The headless twin of platform/LinkSession.h: a session with no network, whose peers are
// the test. The test sets the peer count, changes the tempo or starts and stops as a peer
// would at a time of its choosing, and reads back what the program committed. Beats run
// on one line per session (beat = origin beat + (time − origin time) · tempo / 60); the
// phase is the beat's place in the 4-beat bar. Used from one thread at a time.

#include <cstddef>
#include <cstdint>

#include "platform/LinkSession.h"

namespace quillmark::platform {

// Where the session's beats stand: `beat` falls on `at`, at the current tempo.
void SetHeadlessLinkBeatAtTime(LinkSessionHandle session, double beat, LinkTime at);
void SetHeadlessLinkPeers(LinkSessionHandle session, std::size_t peers);
// A peer changes the tempo at `at`; the beat there stays where it was.
void SetHeadlessLinkPeerTempo(LinkSessionHandle session, double bpm, LinkTime at);
// A peer starts or stops at `at` (start and stop sync on both sides).
void SetHeadlessLinkPeerPlaying(LinkSessionHandle session, bool playing, LinkTime at);
// The time the GUI thread's tempo changes are made at (the steady clock until set).
void SetHeadlessLinkNow(LinkSessionHandle session, LinkTime now);

struct HeadlessLinkRecord {
    double tempo = 0.0;
    bool playing = false;
    bool startStopSync = false;
    uint32_t audioCommits = 0;  // CommitLinkAudioState calls
    uint32_t tempoSets = 0;     // SetLinkSessionTempo calls
};
HeadlessLinkRecord HeadlessLinkState(LinkSessionHandle session);

}  // namespace quillmark::platform
