#pragma once
// A tempo and beat session shared with peers on the local network. Made off: nothing is sent
// or heard until it is enabled, since peers find each other by multicast on every interface.
// Times are the steady clock's; each build converts to its session's own clock.
// Sections: the session (GUI thread) · the audio thread's capture.

#include <chrono>
#include <cstddef>

namespace quillmark::platform {

struct LinkSession;
using LinkSessionHandle = LinkSession*;
using LinkTime = std::chrono::steady_clock::time_point;

// The bar the beats are counted in: phase 0 of a quantum of 4 beats is a bar's first beat.
inline constexpr double kLinkQuantum = 4.0;

// --- the session, GUI thread ---

// False where this build has no session (every call below then does nothing and
// CreateLinkSession returns null).
bool LinkAvailable();
LinkSessionHandle CreateLinkSession(double bpm);
void DestroyLinkSession(LinkSessionHandle session);
void EnableLinkSession(LinkSessionHandle session, bool enabled);
bool LinkSessionEnabled(LinkSessionHandle session);
std::size_t LinkPeerCount(LinkSessionHandle session);
double LinkSessionTempo(LinkSessionHandle session);
void SetLinkSessionTempo(LinkSessionHandle session, double bpm);
// Whether start and stop are shared with the peers that share them too.
void EnableLinkStartStopSync(LinkSessionHandle session, bool enabled);

// --- the audio thread's capture: no allocation, no lock, no system call but the clock ---

// Takes the session's state for this period into the session's audio-side slot; the reads
// below answer from it until the next capture. One audio thread per session.
void CaptureLinkAudioState(LinkSessionHandle session);
double CapturedLinkTempo(LinkSessionHandle session);
bool CapturedLinkPlaying(LinkSessionHandle session);
// The beat at a time, counted so that its phase in kLinkQuantum is the session's.
double CapturedLinkBeatAtTime(LinkSessionHandle session, LinkTime time);
double CapturedLinkPhaseAtTime(LinkSessionHandle session, LinkTime time);
// When a beat falls (the inverse of the beat at a time).
LinkTime CapturedLinkTimeAtBeat(LinkSessionHandle session, double beat);
// Changes to the captured state, sent to the session by CommitLinkAudioState.
void SetCapturedLinkTempo(LinkSessionHandle session, double bpm, LinkTime at);
// Starts or stops at `at`; a start also puts `beat` at the next time of its phase (at `at`
// itself while alone).
void SetCapturedLinkPlaying(LinkSessionHandle session, bool playing, LinkTime at, double beat);
// Maps `beat` to the time playing started (the next time of its phase): a run that joins a
// session already playing counts its bar from there.
void RequestCapturedLinkBeatAtStart(LinkSessionHandle session, double beat);
void CommitLinkAudioState(LinkSessionHandle session);

}  // namespace quillmark::platform
