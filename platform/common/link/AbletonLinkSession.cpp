/*
 * Carries the seam's free functions over to a Link session behind an opaque handle. The
 * application-side calls accept a null handle and work on the live session. The calls on the
 * captured state need a real handle and share one slot: CaptureLinkAudioState fills it, the
 * queries and changes work on that copy, and CommitLinkAudioState hands it back to the session.
 */
#include "platform/common/link/AbletonLinkSession.h"

namespace quillmark::platform {

// Gives the shared session the seam's own name; the inherited constructor takes the starting
// tempo.
struct LinkSession : AbletonLinkSession {
    using AbletonLinkSession::AbletonLinkSession;
};

bool LinkAvailable() { return true; }

LinkSessionHandle CreateLinkSession(double bpm) { return new LinkSession(bpm); }

void DestroyLinkSession(LinkSessionHandle session) { delete session; }

void EnableLinkSession(LinkSessionHandle session, bool enabled) {
    if (session != nullptr) session->link.enable(enabled);
}

bool LinkSessionEnabled(LinkSessionHandle session) { return session != nullptr && session->link.isEnabled(); }

std::size_t LinkPeerCount(LinkSessionHandle session) { return session != nullptr ? session->link.numPeers() : 0; }

double LinkSessionTempo(LinkSessionHandle session) {
    return session != nullptr ? session->link.captureAppSessionState().tempo() : 0.0;
}

// The state is a copy, so the tempo takes effect only with the commit. The change is stamped with
// Link's own clock and needs no ToLink.
void SetLinkSessionTempo(LinkSessionHandle session, double bpm) {
    if (session == nullptr) return;
    auto state = session->link.captureAppSessionState();
    state.setTempo(bpm, session->link.clock().micros());
    session->link.commitAppSessionState(state);
}

void EnableLinkStartStopSync(LinkSessionHandle session, bool enabled) {
    if (session != nullptr) session->link.enableStartStopSync(enabled);
}

// Comes before any other call on the captured state: until then the slot is empty and the clock
// offset is zero.
void CaptureLinkAudioState(LinkSessionHandle session) { session->Capture(); }

double CapturedLinkTempo(LinkSessionHandle session) { return session->audio->tempo(); }

bool CapturedLinkPlaying(LinkSessionHandle session) { return session->audio->isPlaying(); }

// With Link's clock at 5,000,000 and the steady clock at 2,000,000 microseconds at capture, the
// offset is 3,000,000, so a time of 2,010,000 is looked up as 5,010,000.
double CapturedLinkBeatAtTime(LinkSessionHandle session, LinkTime time) {
    return session->audio->beatAtTime(session->ToLink(time), kLinkQuantum);
}

double CapturedLinkPhaseAtTime(LinkSessionHandle session, LinkTime time) {
    return session->audio->phaseAtTime(session->ToLink(time), kLinkQuantum);
}

LinkTime CapturedLinkTimeAtBeat(LinkSessionHandle session, double beat) {
    return session->FromLink(session->audio->timeAtBeat(beat, kLinkQuantum));
}

void SetCapturedLinkTempo(LinkSessionHandle session, double bpm, LinkTime at) {
    session->audio->setTempo(bpm, session->ToLink(at));
}

// Only a start uses the beat, which it asks to have fall at the given time; a stop ignores it.
void SetCapturedLinkPlaying(LinkSessionHandle session, bool playing, LinkTime at, double beat) {
    if (playing) {
        session->audio->setIsPlayingAndRequestBeatAtTime(true, session->ToLink(at), beat, kLinkQuantum);
    } else {
        session->audio->setIsPlaying(false, session->ToLink(at));
    }
}

void RequestCapturedLinkBeatAtStart(LinkSessionHandle session, double beat) {
    session->audio->requestBeatAtStartPlayingTime(beat, kLinkQuantum);
}

void CommitLinkAudioState(LinkSessionHandle session) { session->link.commitAudioSessionState(*session->audio); }

}  // namespace quillmark::platform
