/*
 * Keeps a beat line and a transport in memory and lets a test play the part of the peers. The
 * session and peer calls change the committed state directly. The audio side works on a copy:
 * CaptureLinkAudioState takes it, the Captured calls read and change it, and CommitLinkAudioState
 * writes it back whole. The Captured calls and the commit read that copy without checking it
 * exists, so a capture has to come first. Nothing here locks.
 */
#include "platform/headless/HeadlessLinkSession.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace quillmark::platform {

namespace {

double Seconds(LinkTime time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// The cast drops any fraction of a clock tick.
LinkTime AtSeconds(double seconds) {
    return LinkTime(std::chrono::duration_cast<LinkTime::duration>(std::chrono::duration<double>(seconds)));
}

// Unlike std::fmod, this stays non-negative for a negative value: with a quantum of 4, -1 gives -1
// + 4 = 3, so beats before zero still have a place in the bar.
double FloorMod(double value, double quantum) { return value - std::floor(value / quantum) * quantum; }

// One session state, as the library's: a beat line, the transport and its start time.
struct TwinState {
    double tempo = 120.0;
    double originBeat = 0.0;
    double originSeconds = 0.0;
    bool playing = false;
    double startSeconds = 0.0;

    double BeatAt(double seconds) const { return originBeat + (seconds - originSeconds) * tempo / 60.0; }
    // The inverse of BeatAt; the tempo must not be zero.
    double SecondsAt(double beat) const { return originSeconds + (beat - originBeat) * 60.0 / tempo; }
    void SetTempo(double bpm, double seconds) {
        // The beat has to be read off the old line before origin and tempo change. At 120 from
        // beat 0 at 0 s, a change to 60 at 10 s pins beat 20 there, so 11 s reads 21.
        originBeat = BeatAt(seconds);
        originSeconds = seconds;
        tempo = bpm;
    }
    // Alone, `beat` goes to `seconds`; with peers the shared phase stays, and `beat` goes to
    // the next time its phase comes round (the local count moves by whole bars).
    void RequestBeatAt(double beat, double seconds, bool alone) {
        if (alone) {
            originBeat = beat;
            originSeconds = seconds;
            return;
        }
        const double now = BeatAt(seconds);
        // In a 4-beat bar, with now at 5.5 and beat 0 asked for, this gives 5.5 - 1.5 + 0 = 4.
        // That has passed, so next becomes 8, and the origin moves by 0 - 8: the moment that read
        // 8 now reads 0.
        double next = now - FloorMod(now, kLinkQuantum) + FloorMod(beat, kLinkQuantum);
        if (next < now) next += kLinkQuantum;
        originBeat += beat - next;
    }
};

}  // namespace

struct LinkSession {
    TwinState committed;
    std::optional<TwinState> audio;
    bool enabled = false;
    bool startStopSync = false;
    // Kept while the session is disabled, although LinkPeerCount answers 0 then.
    std::size_t peers = 0;
    std::optional<LinkTime> now;
    uint32_t audioCommits = 0;
    uint32_t tempoSets = 0;
};

bool LinkAvailable() { return true; }

LinkSessionHandle CreateLinkSession(double bpm) {
    auto* session = new LinkSession;
    session->committed.tempo = bpm;
    return session;
}

void DestroyLinkSession(LinkSessionHandle session) { delete session; }

void EnableLinkSession(LinkSessionHandle session, bool enabled) {
    if (session != nullptr) session->enabled = enabled;
}

bool LinkSessionEnabled(LinkSessionHandle session) { return session != nullptr && session->enabled; }

std::size_t LinkPeerCount(LinkSessionHandle session) {
    return session != nullptr && session->enabled ? session->peers : 0;
}

double LinkSessionTempo(LinkSessionHandle session) { return session != nullptr ? session->committed.tempo : 0.0; }

void SetLinkSessionTempo(LinkSessionHandle session, double bpm) {
    if (session == nullptr) return;
    const LinkTime now = session->now.value_or(std::chrono::steady_clock::now());
    session->committed.SetTempo(bpm, Seconds(now));
    ++session->tempoSets;
}

void EnableLinkStartStopSync(LinkSessionHandle session, bool enabled) {
    if (session != nullptr) session->startStopSync = enabled;
}

// A copy, so later peer changes stay unseen by the Captured calls until the next capture.
void CaptureLinkAudioState(LinkSessionHandle session) { session->audio = session->committed; }

double CapturedLinkTempo(LinkSessionHandle session) { return session->audio->tempo; }

bool CapturedLinkPlaying(LinkSessionHandle session) { return session->audio->playing; }

double CapturedLinkBeatAtTime(LinkSessionHandle session, LinkTime time) {
    return session->audio->BeatAt(Seconds(time));
}

double CapturedLinkPhaseAtTime(LinkSessionHandle session, LinkTime time) {
    return FloorMod(CapturedLinkBeatAtTime(session, time), kLinkQuantum);
}

LinkTime CapturedLinkTimeAtBeat(LinkSessionHandle session, double beat) {
    return AtSeconds(session->audio->SecondsAt(beat));
}

void SetCapturedLinkTempo(LinkSessionHandle session, double bpm, LinkTime at) {
    session->audio->SetTempo(bpm, Seconds(at));
}

void SetCapturedLinkPlaying(LinkSessionHandle session, bool playing, LinkTime at, double beat) {
    TwinState& state = *session->audio;
    state.playing = playing;
    state.startSeconds = Seconds(at);
    // Stopping leaves the beat line alone. A disabled session counts as alone, because
    // LinkPeerCount is 0 for it.
    if (playing) state.RequestBeatAt(beat, Seconds(at), LinkPeerCount(session) == 0);
}

// Maps the beat to the start time last set on the captured state; does nothing while that state is
// stopped.
void RequestCapturedLinkBeatAtStart(LinkSessionHandle session, double beat) {
    TwinState& state = *session->audio;
    if (state.playing) state.RequestBeatAt(beat, state.startSeconds, LinkPeerCount(session) == 0);
}

void CommitLinkAudioState(LinkSessionHandle session) {
    // The whole state is replaced, including whatever was committed since the capture.
    session->committed = *session->audio;
    ++session->audioCommits;
}

void SetHeadlessLinkBeatAtTime(LinkSessionHandle session, double beat, LinkTime at) {
    session->committed.originBeat = beat;
    session->committed.originSeconds = Seconds(at);
}

void SetHeadlessLinkPeers(LinkSessionHandle session, std::size_t peers) { session->peers = peers; }

void SetHeadlessLinkPeerTempo(LinkSessionHandle session, double bpm, LinkTime at) {
    session->committed.SetTempo(bpm, Seconds(at));
}

void SetHeadlessLinkPeerPlaying(LinkSessionHandle session, bool playing, LinkTime at) {
    session->committed.playing = playing;
    session->committed.startSeconds = Seconds(at);
}

void SetHeadlessLinkNow(LinkSessionHandle session, LinkTime now) { session->now = now; }

HeadlessLinkRecord HeadlessLinkState(LinkSessionHandle session) {
    return {session->committed.tempo, session->committed.playing, session->startStopSync, session->audioCommits,
            session->tempoSets};
}

}  // namespace quillmark::platform
