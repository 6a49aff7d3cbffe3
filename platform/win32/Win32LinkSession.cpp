// This Windows build joins no Link session: the library is not built for it here, so the
// device window greys LINK out and every call does nothing.
#include "platform/LinkSession.h"

namespace quillmark::platform {

bool LinkAvailable() { return false; }
LinkSessionHandle CreateLinkSession(double) { return nullptr; }
void DestroyLinkSession(LinkSessionHandle) {}
void EnableLinkSession(LinkSessionHandle, bool) {}
bool LinkSessionEnabled(LinkSessionHandle) { return false; }
std::size_t LinkPeerCount(LinkSessionHandle) { return 0; }
double LinkSessionTempo(LinkSessionHandle) { return 0.0; }
void SetLinkSessionTempo(LinkSessionHandle, double) {}
void EnableLinkStartStopSync(LinkSessionHandle, bool) {}
void CaptureLinkAudioState(LinkSessionHandle) {}
double CapturedLinkTempo(LinkSessionHandle) { return 0.0; }
bool CapturedLinkPlaying(LinkSessionHandle) { return false; }
double CapturedLinkBeatAtTime(LinkSessionHandle, LinkTime) { return 0.0; }
double CapturedLinkPhaseAtTime(LinkSessionHandle, LinkTime) { return 0.0; }
LinkTime CapturedLinkTimeAtBeat(LinkSessionHandle, double) { return LinkTime{}; }
void SetCapturedLinkTempo(LinkSessionHandle, double, LinkTime) {}
void SetCapturedLinkPlaying(LinkSessionHandle, bool, LinkTime, double) {}
void RequestCapturedLinkBeatAtStart(LinkSessionHandle, double) {}
void CommitLinkAudioState(LinkSessionHandle) {}

}  // namespace quillmark::platform
