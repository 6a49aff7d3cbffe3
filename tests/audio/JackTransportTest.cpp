// Following the sound server's shared transport, through the headless device: a simulated
// transport master hands a position to every pull, and a one-frame click on every step shows
// the very output frame each step began on; the timeline's events tell which step it was.
// Sections: a transport master · following · the timebase master.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/StepTimeline.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

using Kind = TimelineEvent::Kind;
using platform::TransportPosition;
namespace headless = platform::headless;

// --- a transport master ---

// Step k of the transport's beat grid: transport frame k × rate × 15 / bpm, rounded half up.
uint64_t BeatGridFrame(uint64_t k, uint64_t bpm) { return (2 * k * 48000 * 15 + bpm) / (2 * bpm); }

// Keeps the frame and rolls it on with each period, as a server does; bar, beat and tick lag
// `lag` frames behind the frame, as a master counting whole ticks lets them.
struct Master {
    bool rolling = false;
    uint64_t frame = 0;
    bool hasBeats = true;
    double bpm = 100.0;
    uint64_t lag = 0;

    TransportPosition Position() const {
        TransportPosition p;
        p.rolling = rolling;
        p.frame = frame;
        p.hasBeats = hasBeats;
        if (!hasBeats) return p;
        p.beatsPerMinute = bpm;
        const double beats = static_cast<double>(frame > lag ? frame - lag : 0) * bpm / (48000.0 * 60.0);
        const auto whole = static_cast<int64_t>(beats);
        p.bar = static_cast<int32_t>(whole / 4) + 1;
        p.beat = static_cast<int32_t>(whole % 4) + 1;
        p.tick = static_cast<int32_t>((beats - static_cast<double>(whole)) * 1920.0);
        p.barStartTick = static_cast<double>((p.bar - 1) * 4) * 1920.0;
        return p;
    }
};

struct Played {
    uint64_t frame = 0;  // output frame
    uint8_t step = 0;
    Kind kind = Kind::step;
    bool operator==(const Played&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Played& p) {
    return os << "{" << p.frame << ", step " << int(p.step) << ", kind " << int(p.kind) << "}";
}

// One machine's engine on a fresh headless device; a fresh one per case.
struct Rig {
    void Open(uint32_t period, bool shares = true) {
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioPeriod(period);
        headless::SetHeadlessAudioSharesTransport(shares);
        ASSERT_EQ(engine_.AddSample(testing::MakeMono(48000, {0.5f})), 0);
        engine_.EditTimeline([](StepTimeline& t) {
            for (std::size_t k = 0; k < kTimelineSteps; ++k) {
                t.score.hits[k][0] = {0, 1.0f};
                t.score.counts[k] = 1;
            }
        });
        ASSERT_TRUE(engine_.OpenOutput());
        period_ = period;
    }
    void Follow(double panelBpm = 120.0) {
        engine_.EditTimeline([panelBpm](StepTimeline& t) {
            SetTimelineTempo(t, panelBpm);
            SetTimelineSource(t, StepSource::jackTransport);
        });
    }
    ~Rig() {
        engine_.CloseOutput();
        headless::ResetHeadlessAudio();
    }
    // One period with the master's position at its first frame; what sounded and what the
    // timeline told, on output frames.
    void Pull() {
        headless::QueueHeadlessTransport(master_.Position());
        const std::vector<int16_t> out = headless::PullHeadlessAudio(period_);
        ASSERT_EQ(out.size(), 2u * period_);
        for (std::size_t i = 0; i < out.size(); i += 2) {
            if (out[i] != 0) sounded_.push_back(pulled_ + i / 2);
        }
        for (TimelineEvent e; engine_.PopTimelineEvent(e);) told_.push_back({e.frame, e.step, e.kind});
        pulled_ += period_;
        if (master_.rolling) master_.frame += period_;
    }
    void PullUntil(uint64_t outputFrame) {
        while (pulled_ < outputFrame) Pull();
    }
    // The steps of the grid from step `first` that fall before transport frame `end`, for a
    // roll whose transport frame `rollFrame` is output frame `rollStart`.
    static std::vector<uint64_t> GridOnOutput(uint64_t bpm, uint64_t first, uint64_t end, uint64_t rollFrame,
                                              uint64_t rollStart) {
        std::vector<uint64_t> frames;
        for (uint64_t k = first; BeatGridFrame(k, bpm) < end; ++k) {
            if (BeatGridFrame(k, bpm) >= rollFrame) frames.push_back(rollStart + BeatGridFrame(k, bpm) - rollFrame);
        }
        return frames;
    }

    AudioEngine engine_;
    Master master_;
    uint32_t period_ = 0;
    uint64_t pulled_ = 0;
    std::vector<uint64_t> sounded_;
    std::vector<Played> told_;
};

// --- following ---

TEST(JackTransport, StepsSoundOnTheTransportsBeatFramesWhateverThePeriod) {
    for (const uint64_t bpm : {100u, 133u}) {
        for (const uint32_t period : {128u, 256u, 441u, 512u, 1024u}) {
            SCOPED_TRACE(::testing::Message() << bpm << " BPM, periods of " << period);
            Rig r;
            r.master_.bpm = static_cast<double>(bpm);
            r.master_.lag = 3000;  // bar, beat and tick behind the frame: never read for the phase
            r.Open(period);
            r.Follow(120.0);
            for (int i = 0; i < 3; ++i) r.Pull();
            EXPECT_TRUE(r.sounded_.empty()) << "a transport standing still plays nothing";
            r.master_.rolling = true;
            const uint64_t rollStart = r.pulled_;
            constexpr uint64_t kSteps = 20;  // past the end of the bar
            r.PullUntil(rollStart + BeatGridFrame(kSteps - 1, bpm) + 1);

            const std::vector<uint64_t> want = r.GridOnOutput(bpm, 0, BeatGridFrame(kSteps, bpm), 0, rollStart);
            EXPECT_EQ(r.sounded_, std::vector<uint64_t>(want.begin(), want.begin() + kSteps));
            ASSERT_GE(r.told_.size(), kSteps);
            for (uint64_t k = 0; k < kSteps; ++k) {
                EXPECT_EQ(r.told_[k], (Played{want[k], static_cast<uint8_t>(k % kTimelineSteps),
                                            k == 0 ? Kind::started : Kind::step}))
                    << k;
            }
        }
    }
}

TEST(JackTransport, StartsWhereTheTransportRollsAndStopsWithIt) {
    Rig r;
    r.Open(512);
    r.Follow();
    // Rolling from between steps 5 and 6 at 100 BPM: step 5 sounds at once, step 6 on its frame.
    r.master_.frame = BeatGridFrame(5, 100) + 1000;
    r.Pull();
    r.master_.rolling = true;
    const uint64_t rollStart = r.pulled_;
    r.PullUntil(rollStart + 20000);
    const std::vector<uint64_t> rest = r.GridOnOutput(100, 6, r.master_.frame, r.master_.frame - (r.pulled_ - rollStart), rollStart);
    std::vector<uint64_t> want{rollStart};
    want.insert(want.end(), rest.begin(), rest.end());
    EXPECT_EQ(r.sounded_, want);
    ASSERT_FALSE(r.told_.empty());
    EXPECT_EQ(r.told_.front(), (Played{rollStart, 5, Kind::started}));
    EXPECT_EQ(r.told_.back().step, 5 + rest.size());

    // Stopped: nothing after the period it stopped in, and the run ends there.
    r.master_.rolling = false;
    const uint64_t stopAt = r.pulled_;
    const std::size_t toldBefore = r.told_.size();
    r.PullUntil(stopAt + 30000);
    for (const uint64_t f : r.sounded_) EXPECT_LT(f, stopAt);
    ASSERT_EQ(r.told_.size(), toldBefore + 1);
    EXPECT_EQ(r.told_.back().kind, Kind::stopped);
    EXPECT_EQ(r.told_.back().frame, stopAt);
    EXPECT_FALSE(r.engine_.EditTimeline([](StepTimeline& t) { return t.running; }));

    // Rolling again from where it stood, which is on no step: that position's step sounds.
    r.master_.rolling = true;
    const uint64_t again = r.pulled_;
    const std::size_t heardBefore = r.sounded_.size();
    r.Pull();
    ASSERT_GT(r.sounded_.size(), heardBefore);
    EXPECT_EQ(r.sounded_[heardBefore], again);
    ASSERT_GT(r.told_.size(), toldBefore + 1);
    EXPECT_EQ(r.told_[toldBefore + 1], (Played{again, static_cast<uint8_t>(5 + rest.size()), Kind::started}));
}

TEST(JackTransport, ARelocatePlaysTheStepOfTheNewPosition) {
    Rig r;
    r.Open(441);
    r.Follow();
    r.master_.rolling = true;
    r.PullUntil(30000);
    // Bar 3 beat 2 at 100 BPM: 9 beats in, step 36 from frame 0, the bar's step 4.
    const uint64_t bar3beat2 = 9 * 28800;
    r.master_.frame = bar3beat2;
    const uint64_t jumpAt = r.pulled_;
    r.sounded_.clear();
    r.told_.clear();
    r.PullUntil(jumpAt + 7200 * 2 + 1);
    EXPECT_EQ(r.sounded_, (std::vector<uint64_t>{jumpAt, jumpAt + 7200, jumpAt + 14400}));
    EXPECT_EQ(r.told_, (std::vector<Played>{{jumpAt, 4, Kind::step}, {jumpAt + 7200, 5, Kind::step},
                                          {jumpAt + 14400, 6, Kind::step}}));

    // Backwards, onto no step: the step the position is in sounds, the grid goes on from it.
    r.master_.frame = 7200 * 2 + 100;
    const uint64_t backAt = r.pulled_;
    r.sounded_.clear();
    r.told_.clear();
    r.PullUntil(backAt + 7200);
    EXPECT_EQ(r.sounded_, (std::vector<uint64_t>{backAt, backAt + 7100}));
    EXPECT_EQ(r.told_, (std::vector<Played>{{backAt, 2, Kind::step}, {backAt + 7100, 3, Kind::step}}));
}

TEST(JackTransport, WithoutATempoTheLastOneStays) {
    struct Case {
        const char* name;
        bool hasBeats;
        double bpm;
    };
    const Case cases[] = {{"no bar and beat", false, 0.0}, {"a tempo of 0", true, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.Open(256);
        r.Follow(100.0);
        r.master_.bpm = 133.0;
        r.master_.rolling = true;
        r.PullUntil(20000);
        // The tempo goes missing; the steps stay on the 133 BPM grid.
        r.master_.hasBeats = c.hasBeats;
        r.master_.bpm = c.bpm;
        r.PullUntil(60000);
        EXPECT_EQ(r.sounded_, r.GridOnOutput(133, 0, 60000, 0, 0));

        // Never a tempo: the panel's stands in.
        r.engine_.EditTimeline([](StepTimeline& t) { SetTimelineSource(t, StepSource::internalTempo); });
        r.Pull();
        r.master_.rolling = false;
        r.Pull();
        r.engine_.EditTimeline([](StepTimeline& t) { SetTimelineSource(t, StepSource::jackTransport); });
        r.master_.frame = 0;
        r.Pull();
        r.master_.rolling = true;
        r.sounded_.clear();
        const uint64_t rollStart = r.pulled_;
        r.PullUntil(rollStart + 30000);
        EXPECT_EQ(r.sounded_, r.GridOnOutput(100, 0, 30000, 0, rollStart));
    }
}

TEST(JackTransport, TheStepWithinTheLengthIsThePositionInStepsModTheLength) {
    Rig r;
    r.Open(512);
    r.Follow();
    r.engine_.EditTimeline([](StepTimeline& t) { return SetTimelineLength(t, 5); });
    r.master_.frame = BeatGridFrame(13, 100);  // step 13 from frame 0: the length's step 3
    r.Pull();
    r.master_.rolling = true;
    const uint64_t rollStart = r.pulled_;
    r.PullUntil(rollStart + BeatGridFrame(3, 100) + 1);
    std::vector<uint8_t> steps;
    for (const Played& p : r.told_) steps.push_back(p.step);
    EXPECT_EQ(steps, (std::vector<uint8_t>{3, 4, 0, 1}));
}

TEST(JackTransport, ThePanelsRunSwitchCannotRunWithoutTheTransport) {
    Rig r;
    r.Open(512);
    r.Follow();
    r.Pull();
    r.engine_.EditTimeline([](StepTimeline& t) { return StartTimeline(t); });
    r.Pull();
    r.Pull();
    EXPECT_TRUE(r.sounded_.empty());
    ASSERT_EQ(r.told_.size(), 1u);
    EXPECT_EQ(r.told_[0].kind, Kind::stopped) << "the panel's mirror is put right";
}

TEST(JackTransport, AnOutputWithoutTheTransportLeavesTheMachineWaiting) {
    Rig r;
    r.Open(512, false);
    r.Follow();
    r.master_.rolling = true;  // queued positions never reach a device that shares no transport
    r.PullUntil(30000);
    EXPECT_TRUE(r.sounded_.empty());
    EXPECT_FALSE(r.engine_.OutputSharesTransport());
}

// --- the timebase master ---

TEST(JackTransport, AsTimebaseMasterTheServerGetsThePanelsTempo) {
    Rig r;
    r.Open(512);
    EXPECT_FALSE(headless::HeadlessTimebaseTempo().has_value());
    r.engine_.EditTimeline([](StepTimeline& t) { SetTimelineTempo(t, 133.0); });
    ASSERT_TRUE(r.engine_.SetTimebaseMaster(true));
    ASSERT_TRUE(headless::HeadlessTimebaseTempo().has_value());
    EXPECT_NEAR(*headless::HeadlessTimebaseTempo(), 133.0, 1e-9) << "there before the first period";
    r.engine_.EditTimeline([](StepTimeline& t) { SetTimelineTempo(t, 100.0); });
    r.Pull();
    EXPECT_NEAR(headless::HeadlessTimebaseTempo().value_or(0.0), 100.0, 1e-9) << "published every period";

    // The wish outlives the output: an output opened again is master again.
    r.engine_.CloseOutput();
    EXPECT_FALSE(r.engine_.IsTimebaseMaster());
    ASSERT_TRUE(r.engine_.OpenOutput());
    EXPECT_TRUE(r.engine_.IsTimebaseMaster());
    EXPECT_NEAR(headless::HeadlessTimebaseTempo().value_or(0.0), 100.0, 1e-9);

    EXPECT_FALSE(r.engine_.SetTimebaseMaster(false));
    EXPECT_FALSE(headless::HeadlessTimebaseTempo().has_value()) << "given up";
}

TEST(JackTransport, AnOutputWithoutTheTransportIsNoTimebaseMaster) {
    Rig r;
    r.Open(512, false);
    EXPECT_FALSE(r.engine_.SetTimebaseMaster(true));
    EXPECT_FALSE(r.engine_.IsTimebaseMaster());
    EXPECT_FALSE(headless::HeadlessTimebaseTempo().has_value());
    r.engine_.CloseOutput();
    EXPECT_FALSE(r.engine_.SetTimebaseMaster(true)) << "nor is no output at all";
}

}  // namespace
}  // namespace quillmark
