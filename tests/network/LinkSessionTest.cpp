// Link sessions over the system's library, through the seam's own source that the programs
// link (this program has no headless twin): a session alone keeps its tempo and takes the
// audio side's tempo and start; two sessions on loopback find each other and share a tempo,
// their bars' phase and start/stop. CTest runs it in a network namespace of its own with only
// loopback up (scripts/loopback-namespace); each test first looks at the interfaces the
// library would use and enables no session beside anything but loopback.
#include <gtest/gtest.h>

#include <ableton/Link.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "platform/LinkSession.h"

namespace quillmark::platform {
namespace {

using namespace std::chrono_literals;

#if defined(LINK_PLATFORM_WINDOWS)
using InterfaceScan = ableton::platforms::windows::ScanIpIfAddrs;
#else
using InterfaceScan = ableton::platforms::posix::ScanIpIfAddrs;
#endif

// Peers find each other within a few of the library's announcements (a fraction of a second
// each); a slow machine under Wine gets ample room.
constexpr auto kPatience = 15s;

// Peers pass a tempo as whole microseconds a beat: 133 BPM reaches the other as 132.99995.
constexpr double kSameBpm = 1e-3;

bool WaitUntil(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// How far apart two phases of the 4-beat bar are, across the bar line too.
double PhaseDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::fmin(d, kLinkQuantum - d);
}

class LinkSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = std::getenv("PERCUSSOMATIC_NO_LOOPBACK_NAMESPACE")) {
            GTEST_SKIP() << "no network namespace of our own: " << why;
        }
        const std::vector<asio::ip::address> addresses = InterfaceScan{}();
        ASSERT_FALSE(addresses.empty()) << "loopback is not up";
        for (const asio::ip::address& address : addresses) {
            ASSERT_TRUE(address.is_loopback())
                << address.to_string() << " is up: not a namespace with loopback alone, so no session is enabled";
        }
        ASSERT_TRUE(LinkAvailable());
    }
    void TearDown() override {
        for (LinkSessionHandle session : sessions_) DestroyLinkSession(session);
    }
    LinkSessionHandle Make(double bpm) {
        LinkSessionHandle session = CreateLinkSession(bpm);
        if (session != nullptr) sessions_.push_back(session);
        return session;
    }
    static void Join(LinkSessionHandle session) {
        EnableLinkStartStopSync(session, true);
        EnableLinkSession(session, true);
    }
    // The audio side's view, taken afresh.
    static bool PlayingNow(LinkSessionHandle session) {
        CaptureLinkAudioState(session);
        return CapturedLinkPlaying(session);
    }
    static void PlayFromAudioSide(LinkSessionHandle session, bool playing) {
        CaptureLinkAudioState(session);
        SetCapturedLinkPlaying(session, playing, std::chrono::steady_clock::now(), 0.0);
        CommitLinkAudioState(session);
    }

private:
    std::vector<LinkSessionHandle> sessions_;
};

TEST_F(LinkSessionTest, AloneASessionKeepsItsTempoAndTakesTheAudioSidesTempoAndStart) {
    const LinkSessionHandle session = Make(120.0);
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(LinkSessionEnabled(session)) << "a session is made off";
    EXPECT_DOUBLE_EQ(LinkSessionTempo(session), 120.0);

    SetLinkSessionTempo(session, 133.0);
    EXPECT_DOUBLE_EQ(LinkSessionTempo(session), 133.0);
    CaptureLinkAudioState(session);
    EXPECT_DOUBLE_EQ(CapturedLinkTempo(session), 133.0);
    EXPECT_FALSE(CapturedLinkPlaying(session));

    // The beats run at the tempo on the steady clock, the phase is the beat's place in the
    // bar, and the time at a beat is the inverse of the beat at a time.
    const LinkTime now = std::chrono::steady_clock::now();
    const double beat = CapturedLinkBeatAtTime(session, now);
    EXPECT_NEAR(CapturedLinkBeatAtTime(session, now + 3s) - beat, 3.0 * 133.0 / 60.0, 1e-5);
    const double phase = CapturedLinkPhaseAtTime(session, now);
    EXPECT_GE(phase, 0.0);
    EXPECT_LT(phase, kLinkQuantum);
    EXPECT_NEAR(PhaseDistance(phase, std::fmod(std::fmod(beat, kLinkQuantum) + kLinkQuantum, kLinkQuantum)), 0.0, 1e-6);
    EXPECT_LE(std::chrono::abs(CapturedLinkTimeAtBeat(session, beat + 2.0) - (now + std::chrono::microseconds(902256))), 2us)
        << "two beats at 133 BPM are 902 256 µs";

    // The audio side's changes hold for its next capture at once and reach the session.
    const LinkTime at = std::chrono::steady_clock::now();
    SetCapturedLinkTempo(session, 90.0, at);
    SetCapturedLinkPlaying(session, true, at, 0.0);
    CommitLinkAudioState(session);
    CaptureLinkAudioState(session);
    EXPECT_DOUBLE_EQ(CapturedLinkTempo(session), 90.0);
    EXPECT_TRUE(CapturedLinkPlaying(session));
    EXPECT_NEAR(CapturedLinkBeatAtTime(session, at), 0.0, 1e-3) << "alone, the start puts beat 0 at its own time";
    EXPECT_TRUE(WaitUntil([&] { return LinkSessionTempo(session) == 90.0; })) << LinkSessionTempo(session);

    // Enabled and alone, it keeps what it had, once the library has taken the enabling on its
    // own thread (which shows nothing but time). Enabling runs the audio side's pending
    // changes ahead of the GUI side's: a GUI change made just after enabling overtakes an
    // audio one made after it (Link 3.0.6), which the programs never do (their changes are
    // the audio side's).
    Join(session);
    EXPECT_TRUE(LinkSessionEnabled(session));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(LinkPeerCount(session), 0u);
    EXPECT_DOUBLE_EQ(LinkSessionTempo(session), 90.0);
    EXPECT_TRUE(PlayingNow(session));

    PlayFromAudioSide(session, false);
    EXPECT_FALSE(PlayingNow(session));
    CaptureLinkAudioState(session);
    SetCapturedLinkTempo(session, 100.0, std::chrono::steady_clock::now());
    CommitLinkAudioState(session);
    EXPECT_TRUE(WaitUntil([&] { return LinkSessionTempo(session) == 100.0; })) << LinkSessionTempo(session);
    EnableLinkSession(session, false);
    EXPECT_FALSE(LinkSessionEnabled(session));
}

TEST_F(LinkSessionTest, TwoSessionsOnLoopbackArePeersAndShareTempoPhaseAndStartStop) {
    const LinkSessionHandle a = Make(120.0);
    const LinkSessionHandle b = Make(100.0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Join(a);
    Join(b);
    ASSERT_TRUE(WaitUntil([&] { return LinkPeerCount(a) == 1 && LinkPeerCount(b) == 1; }))
        << "peers: " << LinkPeerCount(a) << " and " << LinkPeerCount(b);
    EXPECT_TRUE(WaitUntil([&] { return std::fabs(LinkSessionTempo(a) - LinkSessionTempo(b)) < kSameBpm; }))
        << LinkSessionTempo(a) << " against " << LinkSessionTempo(b) << " BPM once joined";

    SetLinkSessionTempo(a, 133.0);
    EXPECT_TRUE(WaitUntil([&] { return std::fabs(LinkSessionTempo(b) - 133.0) < kSameBpm; })) << LinkSessionTempo(b);

    // Both count the same bar: at one time their phases in the 4-beat bar agree.
    ASSERT_TRUE(WaitUntil([&] {
        CaptureLinkAudioState(a);
        CaptureLinkAudioState(b);
        return std::fabs(CapturedLinkTempo(a) - 133.0) < kSameBpm && std::fabs(CapturedLinkTempo(b) - 133.0) < kSameBpm;
    }));
    const LinkTime now = std::chrono::steady_clock::now();
    const double apart = PhaseDistance(CapturedLinkPhaseAtTime(a, now), CapturedLinkPhaseAtTime(b, now));
    EXPECT_LT(apart, 0.0022) << "the bars are " << apart * 60e3 / 133.0 << " ms apart (1 ms is 0.0022 beats)";

    // Start from one side's audio thread reaches the other, and so does a stop from the other.
    PlayFromAudioSide(b, true);
    EXPECT_TRUE(WaitUntil([&] { return PlayingNow(a); })) << "b's start did not reach a";
    PlayFromAudioSide(a, false);
    EXPECT_TRUE(WaitUntil([&] { return !PlayingNow(b); })) << "a's stop did not reach b";

    // A tempo from the audio side reaches the peer too.
    CaptureLinkAudioState(b);
    SetCapturedLinkTempo(b, 97.0, std::chrono::steady_clock::now());
    CommitLinkAudioState(b);
    EXPECT_TRUE(WaitUntil([&] { return std::fabs(LinkSessionTempo(a) - 97.0) < kSameBpm; })) << LinkSessionTempo(a);

    // One leaving leaves the other alone.
    EnableLinkSession(b, false);
    EXPECT_TRUE(WaitUntil([&] { return LinkPeerCount(a) == 0; })) << LinkPeerCount(a);
}

}  // namespace
}  // namespace quillmark::platform
