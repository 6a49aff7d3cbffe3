// The timeline's Link source over the headless session: steps on the frames their beats'
// times fall on, the bar on phase 0, the session's tempo followed (and clamped for the
// steps), start and stop both ways, the panel's tempo committed to the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/StepTimeline.h"
#include "platform/headless/HeadlessLinkSession.h"

namespace quillmark {
namespace {

using Kind = TimelineEvent::Kind;
using platform::LinkTime;

constexpr uint32_t kRate = 48000;
constexpr uint32_t kSpan = 512;
// Frame 0 stands at this steady time.
const LinkTime kOrigin = LinkTime(std::chrono::seconds(1000));

LinkTime TimeOf(double frame) {
    return kOrigin + std::chrono::nanoseconds(std::llround(frame * 1e9 / kRate));
}

struct SessionDeleter {
    void operator()(platform::LinkSession* s) const { platform::DestroyLinkSession(s); }
};

struct LinkTimeline : ::testing::Test {
    std::unique_ptr<platform::LinkSession, SessionDeleter> session{platform::CreateLinkSession(120.0)};
    StepTimeline timeline;
    TimelineEvents events;
    uint64_t rendered = 0;
    std::vector<TimelineEvent> seen;

    void SetUp() override {
        timeline.source = StepSource::link;
        SetTimelineLinkSession(timeline, session.get());
        platform::EnableLinkSession(session.get(), true);
        timeline.link.clock = {0, std::chrono::duration_cast<std::chrono::nanoseconds>(kOrigin.time_since_epoch()).count(),
                               1e9 / kRate};
        platform::SetHeadlessLinkBeatAtTime(session.get(), 0.0, kOrigin);
    }
    void Reset(double bpm) {
        session.reset(platform::CreateLinkSession(bpm));
        timeline = {};
        rendered = 0;
        seen.clear();
        SetUp();
    }
    // Renders spans up to `frame`, keeping every event.
    void RunTo(uint64_t frame) {
        while (rendered < frame) {
            RunTimelineSpan(timeline, rendered, kSpan, {}, {}, events, 0);
            rendered += kSpan;
            TimelineEvent event;
            while (events.Pop(event)) seen.push_back(event);
        }
    }
    std::vector<TimelineEvent> Steps(Kind kind = Kind::step) const {
        std::vector<TimelineEvent> out;
        for (const TimelineEvent& e : seen) {
            if (e.kind == kind) out.push_back(e);
        }
        return out;
    }
};

TEST_F(LinkTimeline, StepsFallOnTheFramesTheirBeatsMapTo) {
    for (const double bpm : {120.0, 133.0}) {
        SCOPED_TRACE(bpm);
        Reset(bpm);
        StartTimeline(timeline);
        RunTo(2 * kRate);
        const std::vector<TimelineEvent> started = Steps(Kind::started);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].frame, 0u);
        const std::vector<TimelineEvent> steps = Steps();
        ASSERT_GE(steps.size(), 15u);
        const double framesPerStep = kRate * 60.0 / (4.0 * bpm);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const uint64_t k = i + 1;
            EXPECT_EQ(steps[i].frame, static_cast<uint64_t>(std::floor(static_cast<double>(k) * framesPerStep + 0.5))) << k;
            EXPECT_EQ(steps[i].step, k % 16) << k;
        }
        EXPECT_TRUE(platform::HeadlessLinkState(session.get()).playing);
    }
}

TEST_F(LinkTimeline, TheBarStartsOnPhaseZeroOfASessionAlreadyPlaying) {
    platform::SetHeadlessLinkPeers(session.get(), 1);
    platform::SetHeadlessLinkBeatAtTime(session.get(), 1.3, kOrigin);
    platform::SetHeadlessLinkPeerPlaying(session.get(), true, kOrigin);
    RunTo(3 * kRate);
    const std::vector<TimelineEvent> started = Steps(Kind::started);
    ASSERT_EQ(started.size(), 1u);
    // 2.7 beats after the origin at 120 BPM: the next time the phase comes round to 0.
    EXPECT_EQ(started[0].frame, 64800u);
    EXPECT_EQ(started[0].step, 0u);
    platform::CaptureLinkAudioState(session.get());
    const double phase = platform::CapturedLinkPhaseAtTime(session.get(), TimeOf(64800));
    EXPECT_NEAR(std::fmod(phase + 0.5, 4.0) - 0.5, 0.0, 1e-6);
    // Every 16th step after it is the bar's first again, on phase 0.
    for (const TimelineEvent& e : Steps()) {
        const double at = platform::CapturedLinkPhaseAtTime(session.get(), TimeOf(static_cast<double>(e.frame)));
        EXPECT_NEAR(at, (e.step % 16) / 4.0, 1e-3) << e.frame;
    }
}

TEST_F(LinkTimeline, JoiningARunMidBarWaitsForTheNextBar) {
    platform::SetHeadlessLinkPeers(session.get(), 1);
    platform::SetHeadlessLinkPeerPlaying(session.get(), true, kOrigin);
    // We come in 1.1 s later, on beat 2.2 of the peer's first bar.
    rendered = 52800;
    RunTo(3 * kRate);
    const std::vector<TimelineEvent> started = Steps(Kind::started);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].frame, 2 * kRate);
    ASSERT_FALSE(Steps().empty());
    EXPECT_EQ(Steps()[0].frame, 2 * kRate + 6000);
    EXPECT_EQ(Steps()[0].step, 1u);
}

TEST_F(LinkTimeline, APeersTempoIsFollowedAndClampedForTheSteps) {
    struct Case {
        double peerBpm;
        double stepFrames;  // a sixteenth at the tempo the steps play
    };
    for (const Case c : {Case{90.0, 8000.0}, Case{150.0, 4800.0}, Case{300.0, 3000.0}, Case{20.0, 18000.0}}) {
        SCOPED_TRACE(c.peerBpm);
        Reset(120.0);
        StartTimeline(timeline);
        RunTo(kRate);
        const uint64_t change = rendered + 100;
        platform::SetHeadlessLinkPeerTempo(session.get(), c.peerBpm, TimeOf(static_cast<double>(change)));
        RunTo(change + static_cast<uint64_t>(40 * c.stepFrames));
        std::vector<uint64_t> after;
        for (const TimelineEvent& e : Steps()) {
            if (e.frame > change) after.push_back(e.frame);
        }
        ASSERT_GE(after.size(), 20u);
        // The first step after the change is no more than a step of either tempo away, and
        // every one after it (well within a bar) is at the new spacing.
        EXPECT_LE(after[0] - change, static_cast<uint64_t>(std::max(6000.0, c.stepFrames)) + 1);
        for (std::size_t i = 2; i < after.size(); ++i) {
            EXPECT_NEAR(static_cast<double>(after[i] - after[i - 1]), c.stepFrames, 1.0) << i;
        }
        EXPECT_EQ(timeline.link.stepScale, std::clamp(c.peerBpm, kLinkMinBpm, kLinkMaxBpm) / c.peerBpm);
    }
}

TEST_F(LinkTimeline, OurRunSwitchStartsAndStopsTheSession) {
    StartTimeline(timeline);
    RunTo(kSpan);
    EXPECT_TRUE(platform::HeadlessLinkState(session.get()).playing);
    StopTimeline(timeline);
    RunTo(2 * kSpan);
    EXPECT_FALSE(platform::HeadlessLinkState(session.get()).playing);
    const std::size_t heard = seen.size();
    RunTo(kRate);
    EXPECT_EQ(seen.size(), heard) << "no step after our stop";
}

TEST_F(LinkTimeline, APeersStartAndStopStartAndStopUs) {
    platform::SetHeadlessLinkPeers(session.get(), 1);
    RunTo(kRate / 2);
    EXPECT_TRUE(seen.empty());
    // The peer starts half a second in, on beat 1: our run begins on the next bar, 2 s in.
    platform::SetHeadlessLinkPeerPlaying(session.get(), true, TimeOf(static_cast<double>(rendered)));
    RunTo(2 * kRate + kSpan);
    ASSERT_EQ(Steps(Kind::started).size(), 1u);
    EXPECT_EQ(Steps(Kind::started)[0].frame, 2 * kRate);
    EXPECT_TRUE(timeline.running);
    const uint64_t stopAt = rendered;
    platform::SetHeadlessLinkPeerPlaying(session.get(), false, TimeOf(static_cast<double>(stopAt)));
    RunTo(rendered + kSpan);
    const std::vector<TimelineEvent> stopped = Steps(Kind::stopped);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].frame, stopAt);
    EXPECT_FALSE(timeline.running);
    // The peer's stop is not sent back as ours, nor does our side start again.
    EXPECT_FALSE(platform::HeadlessLinkState(session.get()).playing);
    const std::size_t heard = seen.size();
    RunTo(rendered + kRate);
    EXPECT_EQ(seen.size(), heard);
}

TEST_F(LinkTimeline, ThePanelsTempoIsCommittedToTheSessionAtTheNextSpan) {
    StartTimeline(timeline);
    RunTo(kRate);
    RequestLinkTempo(timeline, 100.0);
    EXPECT_EQ(platform::HeadlessLinkState(session.get()).tempo, 120.0);
    const uint64_t at = rendered;
    RunTo(rendered + kSpan);
    EXPECT_EQ(platform::HeadlessLinkState(session.get()).tempo, 100.0);
    RunTo(rendered + kRate);
    std::vector<uint64_t> after;
    for (const TimelineEvent& e : Steps()) {
        if (e.frame > at + kSpan) after.push_back(e.frame);
    }
    ASSERT_GE(after.size(), 3u);
    for (std::size_t i = 1; i < after.size(); ++i) EXPECT_NEAR(static_cast<double>(after[i] - after[i - 1]), 7200.0, 1.0);
}

}  // namespace
}  // namespace quillmark
