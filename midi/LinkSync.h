#pragma once
// Following a Link session on the local network: the choice of it as the step source, the
// session it needs, the tempo shared both ways and the sync line. Link stays off until the
// user chooses it (it talks to the local network); the choice is remembered in the settings
// ("Sync"/"Source" = link) and enabled again at start-up. The steps themselves are the
// engine's timeline's (StepSource::link). GUI thread only.

#include <cstddef>
#include <string_view>

#include "platform/LinkSession.h"
#include "platform/Window.h"

namespace quillmark {

class AudioEngine;
struct MidiPart;

// The MIDI part's session: made when Link is first chosen, handed to the engine, and taken
// back from it before it is destroyed.
struct LinkSync {
    explicit LinkSync(AudioEngine& audioEngine) : engine(audioEngine) {}
    LinkSync(const LinkSync&) = delete;
    LinkSync& operator=(const LinkSync&) = delete;
    ~LinkSync();

    AudioEngine& engine;
    platform::LinkSessionHandle session = nullptr;
    // Set while the panel takes the session's tempo, so it is not sent back.
    bool following = false;
    double shownTempo = -1.0;
    std::size_t shownPeers = static_cast<std::size_t>(-1);
};

// Whether this build can join a session (the device window greys LINK out otherwise).
bool LinkAvailable();
// Makes and enables the session (start and stop shared), makes it the step source and
// remembers the choice. Where Link is not available nothing changes.
void SelectLink(MidiPart& midi, platform::WindowHandle window);
// Turns the session off when another source is chosen (which remembers its own choice).
void LeaveLink(MidiPart& midi);
// At start-up (through RestoreSyncSettings): Link again if it was the remembered choice.
void RestoreSyncSource(MidiPart& midi, platform::WindowHandle window);
// On the playhead timer: the panel takes the session's tempo (clamped to 40–240 BPM), and
// the sync line follows the tempo and the peers.
void FollowLinkSession(MidiPart& midi, platform::WindowHandle window);
// On every tempo change of the panel: the session gets it, unless it came from the session.
void PassTempoToLink(MidiPart& midi);
// "SYNC: LINK BPM: 120.00 PEERS: 1", and the steps' tempo when the session's is outside
// what the steps play.
void FormatLinkSyncLine(const MidiPart& midi, char* line, std::size_t size);

}  // namespace quillmark
