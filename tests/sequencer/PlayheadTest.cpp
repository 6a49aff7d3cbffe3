// The GUI side of the step timeline: what each step sounds, the transport's edits as the
// rendered frames hear them, the events the panel shows or drops, and the playhead timer.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "audio/SoundPart.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/AppMessages.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/Switches.h"
#include "sequencer/Tempo.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark {
namespace {

using platform::PixelRect;
using platform::PixelSize;
using testing::PlayNextStep;
using testing::PlayUntilStep;
using testing::RenderFrames;
using testing::TakeTimelineEvents;
using testing::Trigger;
namespace headless = platform::headless;

// The nearest frame to a step's exact place, as the grid rounds it.
uint64_t Nearest(double frame) { return static_cast<uint64_t>(std::floor(frame + 0.5)); }

std::vector<TimelineEvent> StepsOnly(const std::vector<TimelineEvent>& events) {
    std::vector<TimelineEvent> steps;
    for (const TimelineEvent& e : events) {
        if (e.kind == TimelineEvent::Kind::step || e.kind == TimelineEvent::Kind::started) steps.push_back(e);
    }
    return steps;
}

class Playhead : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessWindows();
        window_ = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
        // Two seconds long, so a voice still sounds when the next step at 40 BPM comes.
        const int32_t base = testing::AddConstantSamples(sound.audioEngine, 12, 96'000, 0.25f);
        for (int line = 0; line < kPatternLines; ++line) {
            sound.LineSampleTable[static_cast<std::size_t>(line)] = {base + 2 * line, base + 2 * line + 1};
        }
    }
    void TearDown() override { headless::ResetHeadlessWindows(); }

    int32_t Sample(int line, int side) const {
        return sound.LineSampleTable[static_cast<std::size_t>(line)][static_cast<std::size_t>(side)];
    }
    void SetInstrument(int line, int side, bool on) {
        const LineControlRows& controls = LineControls(line);
        panel.toggleBits.set(static_cast<std::size_t>(side == kSideA ? controls.switchA : controls.switchB), on);
    }
    void SetFader(int line, int32_t offset) {
        panel.sliderOffsets[static_cast<std::size_t>(LineControls(line).slider)] = offset;
    }
    void Punch(int line, int step) {
        transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] = true;
    }
    // Line 0's first instrument at full volume on every step.
    void PunchEveryStep() {
        for (int step = 0; step < kPatternSteps; ++step) Punch(0, step);
        SetInstrument(0, kSideA, true);
        SetFader(0, 650);
    }
    void SetTempo(double bpm) { SetTempoBpm(sequencer, window_, bpm); }
    uint64_t Rendered() { return sound.audioEngine.RenderedFrameCount(); }
    uint64_t StepsPlayed() { return sound.audioEngine.TimelineFiguresNow().steps; }
    std::optional<uint32_t> PlayheadTimer() const { return headless::TimerPeriod(window_, kPlayheadTimerId); }
    PixelRect RepaintOf(const char* name) const {
        return GrowRect(ElementClientRect(window_, FindVisibleElementRow(name), 0), 2);
    }
    bool Invalidated(const PixelRect& rect) const {
        const std::vector<PixelRect> rects = headless::InvalidatedRects(window_);
        return std::find(rects.begin(), rects.end(), rect) != rects.end();
    }
    // Renders up to (not including) `frame`, in blocks.
    void RenderUpTo(uint64_t frame) {
        ASSERT_LE(Rendered(), frame);
        RenderFrames(sound.audioEngine, frame - Rendered());
    }

    SoundPart sound;
    SequencerPart sequencer{sound};
    PanelState& panel = sequencer.panel;
    Transport& transport = sequencer.transport;
    platform::WindowHandle window_ = nullptr;
};

// --- what each step sounds ---

struct Hole {
    int line, step;
};
struct Instrument {
    int line, side;
};
struct Fader {
    int line;
    int32_t offset;
};
struct StepSound {
    int step;
    std::vector<std::pair<Instrument, float>> hits;  // in the order they are started
};

TEST_F(Playhead, TheScoreSoundsPunchedLinesThroughTheirSwitchedOnInstrumentsAtTheFaderVolume) {
    std::vector<Hole> everyHole;
    std::vector<Instrument> everyInstrument;
    std::vector<Fader> everyFaderUp;
    std::vector<StepSound> everythingEverywhere;
    for (int line = 0; line < kPatternLines; ++line) {
        for (int step = 0; step < kPatternSteps; ++step) everyHole.push_back({line, step});
        everyInstrument.push_back({line, kSideA});
        everyInstrument.push_back({line, kSideB});
        everyFaderUp.push_back({line, 650});
    }
    for (int step = 0; step < kPatternSteps; ++step) {
        StepSound all{step, {}};
        for (int line = 0; line < kPatternLines; ++line) {
            all.hits.push_back({{line, kSideA}, 1.0f});
            all.hits.push_back({{line, kSideB}, 1.0f});
        }
        everythingEverywhere.push_back(all);
    }
    const struct {
        const char* what;
        std::vector<Hole> holes;
        std::vector<Instrument> on;
        std::vector<Fader> faders;
        bool patternView;
        std::vector<StepSound> sounds;  // every other step is silent
    } cases[] = {
        {"nothing punched", {}, everyInstrument, everyFaderUp, false, {}},
        {"one hole", {{0, 0}}, {{0, kSideA}}, {{0, 650}}, false, {{0, {{{0, kSideA}, 1.0f}}}}},
        {"both instruments at the line's volume",
         {{2, 7}},
         {{2, kSideA}, {2, kSideB}},
         {{2, 325}},
         false,
         {{7, {{{2, kSideA}, 0.5f}, {{2, kSideB}, 0.5f}}}}},
        {"the second instrument alone", {{5, 15}}, {{5, kSideB}}, {{5, 65}}, false, {{15, {{{5, kSideB}, 0.1f}}}}},
        {"a fader at the bottom", {{1, 3}}, {{1, kSideA}, {1, kSideB}}, {{1, 0}}, false, {}},
        {"no instrument on", {{1, 3}}, {}, {{1, 650}}, false, {}},
        {"another line's instrument", {{3, 4}}, {{4, kSideA}}, {{3, 650}, {4, 650}}, false, {}},
        {"lines in their order, each on its own steps",
         {{4, 2}, {1, 2}, {1, 9}},
         {{1, kSideA}, {4, kSideB}},
         {{1, 650}, {4, 130}},
         false,
         {{2, {{{1, kSideA}, 1.0f}, {{4, kSideB}, 0.2f}}}, {9, {{{1, kSideA}, 1.0f}}}}},
        {"pattern view", everyHole, everyInstrument, everyFaderUp, true, {}},
        {"every instrument on every step", everyHole, everyInstrument, everyFaderUp, false, everythingEverywhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        transport.livePattern = {};
        panel.toggleBits.reset();
        for (int line = 0; line < kPatternLines; ++line) SetFader(line, 0);
        for (const Hole& h : c.holes) Punch(h.line, h.step);
        for (const Instrument& i : c.on) SetInstrument(i.line, i.side, true);
        for (const Fader& f : c.faders) SetFader(f.line, f.offset);
        transport.patternView = c.patternView;

        const StepScore score = ComposeStepScore(sequencer);
        std::vector<std::vector<Trigger>> expected(kTimelineSteps), got(kTimelineSteps);
        for (const StepSound& s : c.sounds) {
            for (const auto& [instrument, gain] : s.hits) {
                expected[static_cast<std::size_t>(s.step)].push_back({Sample(instrument.line, instrument.side), gain});
            }
        }
        for (std::size_t step = 0; step < kTimelineSteps; ++step) {
            ASSERT_LE(score.counts[step], kStepHitLimit);
            for (uint8_t i = 0; i < score.counts[step]; ++i) got[step].push_back({score.hits[step][i].sample, score.hits[step][i].gain});
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Playhead, APublishedScoreReachesTheTimelineAndAnUnpublishedEditDoesNot) {
    const auto timelineScore = [this] {
        return sound.audioEngine.EditTimeline([](StepTimeline& timeline) { return timeline.score; });
    };
    Punch(0, 3);
    SetInstrument(0, kSideA, true);
    SetFader(0, 650);
    EXPECT_EQ(timelineScore(), StepScore{});
    PublishStepScore(sequencer);
    const StepScore first = timelineScore();
    EXPECT_EQ(first, ComposeStepScore(sequencer));
    EXPECT_EQ(first.counts[3], 1);

    Punch(0, 4);
    EXPECT_EQ(timelineScore(), first) << "the engine plays what it was handed";
    PublishStepScore(sequencer);
    EXPECT_EQ(timelineScore().counts[4], 1);
    EXPECT_EQ(timelineScore(), ComposeStepScore(sequencer));
}

// --- the transport's edits, as the rendered frames hear them ---

TEST_F(Playhead, TheRunSwitchPlaysStepZeroOnTheFirstFrameOfTheNextSpanAndTheGridFromThere) {
    Punch(0, 0);
    Punch(0, 1);
    SetInstrument(0, kSideA, true);
    SetFader(0, 650);
    const struct {
        double bpm;
        uint64_t leadIn;  // frames rendered before the press
        uint32_t span;
    } cases[] = {
        {120.0, 0, 512},  {130.0, 777, 333},  // 5 538.46 frames a step: the grid rounds
        {240.0, 5, 4096}, {40.0, 1000, 1},    {97.0, 64, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bpm);
        StopPlaying(sequencer, window_);
        testing::SilenceEngine(sound.audioEngine);
        SetTempo(c.bpm);
        RenderFrames(sound.audioEngine, c.leadIn);
        TakeTimelineEvents(sound.audioEngine);
        const uint64_t pressed = Rendered();
        StartPlaying(sequencer, window_);
        const double step = FramesPerStep(c.bpm, kOutputRate);
        const int steps = 20;  // past the pattern's end
        const uint64_t one = Nearest(step);
        std::vector<int16_t> heard;
        std::vector<uint64_t> starts;  // of the first two steps' voices, once both began
        while (Rendered() < pressed + Nearest(steps * step) + 1) {
            const std::vector<int16_t> span = testing::RenderOneSpan(sound.audioEngine, c.span);
            heard.insert(heard.end(), span.begin(), span.end());
            if (starts.empty() && Rendered() > pressed + one) {
                for (int slot = 0; slot < kVoiceCount; ++slot) {
                    const Voice v = sound.audioEngine.VoiceAt(slot);
                    if (v.active) starts.push_back(v.startFrame);
                }
            }
        }
        const std::vector<TimelineEvent> events = StepsOnly(TakeTimelineEvents(sound.audioEngine));
        ASSERT_EQ(events.size(), static_cast<std::size_t>(steps + 1));
        EXPECT_EQ(events[0].kind, TimelineEvent::Kind::started);
        for (int k = 0; k <= steps; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(events[k].step, k % kTimelineSteps);
            EXPECT_EQ(events[k].frame, pressed + Nearest(k * step));
        }
        // Heard on those frames: step 0 from the span's first frame, step 1 doubling it.
        ASSERT_GT(heard.size(), 2 * one);
        EXPECT_GT(heard[0], 0);
        EXPECT_EQ(heard[2 * (one - 1)], heard[0]);
        EXPECT_GT(heard[2 * one], heard[0] + 1000);
        EXPECT_EQ(starts, (std::vector<uint64_t>{pressed, pressed + one}));
    }
}

TEST_F(Playhead, ATempoChangeAppliesAfterTheStepAlreadyDue) {
    const struct {
        double from, to;
        uint64_t framesAfterStep2;  // when the change is made, after step 2 played
    } cases[] = {
        {120.0, 240.0, 1},    {120.0, 40.0, 5999},  // just before step 3 is due
        {240.0, 40.0, 1500},  {40.0, 240.0, 17'000},
        {130.0, 97.0, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to << " after " << c.framesAfterStep2);
        StopPlaying(sequencer, window_);
        SetTempo(c.from);
        TakeTimelineEvents(sound.audioEngine);
        const uint64_t pressed = Rendered();
        StartPlaying(sequencer, window_);
        const double before = FramesPerStep(c.from, kOutputRate);
        const double after = FramesPerStep(c.to, kOutputRate);
        ASSERT_NO_FATAL_FAILURE(RenderUpTo(pressed + Nearest(2 * before) + c.framesAfterStep2));
        SetTempo(c.to);
        const double due = 3 * before;  // step 3, already due
        ASSERT_NO_FATAL_FAILURE(RenderUpTo(pressed + Nearest(due + 3 * after) + 1));
        const std::vector<TimelineEvent> events = StepsOnly(TakeTimelineEvents(sound.audioEngine));
        ASSERT_EQ(events.size(), 7u);
        const std::vector<double> places = {0, before, 2 * before, due, due + after, due + 2 * after, due + 3 * after};
        for (std::size_t k = 0; k < places.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(events[k].step, k);
            EXPECT_EQ(events[k].frame, pressed + Nearest(places[k]));
        }
    }
    // While stopped a change is the tempo of the next run from its first step.
    StopPlaying(sequencer, window_);
    SetTempo(240.0);
    const uint64_t pressed = Rendered();
    StartPlaying(sequencer, window_);
    RenderFrames(sound.audioEngine, 3001);
    const std::vector<TimelineEvent> events = StepsOnly(TakeTimelineEvents(sound.audioEngine));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].frame, pressed + 3000);
}

// The tempo knob's ends, reached in the middle of the spans a device asks for: every step of
// the run comes once, each a step's time after the one before at the tempo in force when
// that one played.
TEST_F(Playhead, TempoChangesToTheLimitsInsideSpansNeitherSkipNorDoubleAStep) {
    const struct {
        uint64_t leadIn;
        uint32_t span;
    } runs[] = {{0, 1000}, {250, 1000}, {0, 4096}, {77, 333}, {3, 1}};
    // Frames after the press at which the tempo is set; one change per span at most applies,
    // and two before a step leave only the last.
    const std::vector<std::pair<uint64_t, double>> changes = {
        {7'000, 240.0},   {20'000, 40.0},   {20'500, 240.0},  {45'000, 40.0},  {46'000, 40.0},
        {80'000, 240.0},  {83'000, 40.0},   {101'000, 240.0}, {101'001, 40.0}, {140'000, 240.0},
        {160'000, 120.0}, {166'000, 240.0},
    };
    const uint64_t runFrames = 200'000;
    for (const auto& r : runs) {
        SCOPED_TRACE(::testing::Message() << "lead-in " << r.leadIn << ", span " << r.span);
        StopPlaying(sequencer, window_);
        SetTempo(120.0);
        RenderFrames(sound.audioEngine, r.leadIn);
        TakeTimelineEvents(sound.audioEngine);
        const uint64_t pressed = Rendered();
        const uint64_t stepsBefore = StepsPlayed();
        StartPlaying(sequencer, window_);
        std::size_t next = 0;
        // Each step with the tempo in force while its span rendered.
        std::vector<std::pair<TimelineEvent, double>> played;
        while (Rendered() < pressed + runFrames) {
            while (next < changes.size() && Rendered() >= pressed + changes[next].first) SetTempo(changes[next++].second);
            const double bpm = panel.tempoBpm;
            RenderFrames(sound.audioEngine, r.span);
            for (const TimelineEvent& e : StepsOnly(TakeTimelineEvents(sound.audioEngine))) played.push_back({e, bpm});
        }
        ASSERT_EQ(next, changes.size());
        ASSERT_GT(played.size(), 20u);
        EXPECT_EQ(played.size(), StepsPlayed() - stepsBefore);
        EXPECT_EQ(played[0].first.frame, pressed);
        for (std::size_t k = 1; k < played.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(played[k].first.step, k % kTimelineSteps);
            const auto interval = static_cast<int64_t>(played[k].first.frame - played[k - 1].first.frame);
            EXPECT_EQ(interval, static_cast<int64_t>(FramesPerStep(played[k - 1].second, kOutputRate)));
        }
        // Nor is one missing at the end: the next is due after the frames rendered.
        EXPECT_GE(played.back().first.frame + static_cast<uint64_t>(FramesPerStep(played.back().second, kOutputRate)),
                  Rendered());
    }
}

TEST_F(Playhead, ALengthSwitchPressPastThePositionGoesBackToZeroOnTheSameGrid) {
    const struct {
        const char* name;
        uint64_t length;
        uint64_t at;
        std::vector<uint64_t> next;
    } cases[] = {
        {"sw_009", 5, 9, {1, 2, 3, 4, 0}},  // past the end: back to 0, its step already played
        {"sw_009", 5, 5, {1, 2}},           // on the end
        {"sw_009", 5, 3, {4, 0, 1}},        // inside: goes on
        {"sw_013", 12, 11, {0, 1}},         // the new last step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " at " << c.at);
        StopPlaying(sequencer, window_);
        transport.sequenceLength = kPatternSteps;
        const uint64_t pressed = Rendered();
        ASSERT_TRUE(PlayUntilStep(sequencer, window_, c.at));
        PressLengthSwitch(sequencer, window_, FindVisibleElementRow(c.name));
        ASSERT_EQ(transport.sequenceLength, c.length);
        for (std::size_t i = 0; i < c.next.size(); ++i) {
            SCOPED_TRACE(i);
            const uint64_t played = StepsPlayed();
            ASSERT_TRUE(PlayNextStep(sequencer, window_));
            EXPECT_EQ(StepsPlayed(), played + 1);
            EXPECT_EQ(transport.currentStep, c.next[i]);
            // The grid is not moved: the step comes where step at + 1 + i was due.
            EXPECT_EQ(Rendered(), pressed + 6000 * (c.at + 1 + i) + 1);
        }
    }
}

// --- the events the panel shows ---

TEST_F(Playhead, EventsAnEditOvertookAreDropped) {
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 3));
    // Step 4 is played but not shown before a restart.
    const uint64_t played = StepsPlayed();
    while (StepsPlayed() == played) RenderFrames(sound.audioEngine, 1);
    StopPlaying(sequencer, window_);
    const uint64_t pressed = Rendered();
    StartPlaying(sequencer, window_);
    ShowTimeline(sequencer, window_);
    EXPECT_EQ(transport.currentStep, 0u) << "the old run's step 4 is not shown";
    EXPECT_TRUE(transport.running);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_EQ(Rendered(), pressed + 1);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 1u);

    // A step played, then a stop: the panel stays where the stop found it.
    const uint64_t before = StepsPlayed();
    while (StepsPlayed() == before) RenderFrames(sound.audioEngine, 1);
    StopPlaying(sequencer, window_);
    ShowTimeline(sequencer, window_);
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(transport.currentStep, 1u);

    // Step 9 played, then a length press that sends both the panel and the timeline back to
    // 0: the old step 9 must not come up in a five-step pattern.
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 8));
    const uint64_t eighth = StepsPlayed();
    while (StepsPlayed() == eighth) RenderFrames(sound.audioEngine, 1);
    PressLengthSwitch(sequencer, window_, FindVisibleElementRow("sw_009"));
    ASSERT_EQ(transport.sequenceLength, 5u);
    ShowTimeline(sequencer, window_);
    EXPECT_EQ(transport.currentStep, 0u);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 1u);
}

TEST_F(Playhead, UnderTheMidiClockItsStartStopAndContinueSetTheRunSwitch) {
    transport.source = StepSource::midiClock;
    PassClockSource(sequencer, window_);
    const auto push = [this](uint8_t status, int times = 1) {
        for (int i = 0; i < times; ++i) sound.audioEngine.PushArrivedMidi(status, std::chrono::steady_clock::now());
    };
    // No tempo plays: nothing happens until the clock says so.
    EXPECT_FALSE(PlayNextStep(sequencer, window_, 48'000));

    headless::ClearWindowRecords(window_);
    push(0xFA);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_TRUE(Invalidated(RepaintOf("sw_007")));
    EXPECT_TRUE(transport.beatLampLit);

    push(0xF8, 5);
    EXPECT_FALSE(PlayNextStep(sequencer, window_, 1000)) << "five clocks are not a step";
    push(0xF8);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 1u);

    headless::ClearWindowRecords(window_);
    push(0xFC);
    RenderFrames(sound.audioEngine, 10);
    ShowTimeline(sequencer, window_);
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_TRUE(Invalidated(RepaintOf("sw_007")));
    EXPECT_FALSE(transport.beatLampLit);
    push(0xF8, 12);
    EXPECT_FALSE(PlayNextStep(sequencer, window_, 1000)) << "stopped, clocks play nothing";

    push(0xFB);
    RenderFrames(sound.audioEngine, 10);
    ShowTimeline(sequencer, window_);
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 1u) << "a continue goes on from where it stood";
    push(0xF8, 6);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 2u);
    EXPECT_EQ(PlayheadTimer(), kPlayheadPeriodMs);
}

// --- the playhead timer ---

TEST_F(Playhead, TheTimerRunsWhileRunningOrUnderTheMidiClockAndIsKilledAfter) {
    EXPECT_FALSE(PlayheadTimer().has_value());
    StartPlaying(sequencer, window_);
    EXPECT_EQ(PlayheadTimer(), kPlayheadPeriodMs);
    StopPlaying(sequencer, window_);
    EXPECT_FALSE(PlayheadTimer().has_value());

    // Under the MIDI clock a start may come at any time: the timer runs while stopped too.
    transport.source = StepSource::midiClock;
    PassClockSource(sequencer, window_);
    EXPECT_EQ(PlayheadTimer(), kPlayheadPeriodMs);
    StartPlaying(sequencer, window_);
    StopPlaying(sequencer, window_);
    EXPECT_EQ(PlayheadTimer(), kPlayheadPeriodMs);
    transport.source = StepSource::internalTempo;
    PassClockSource(sequencer, window_);
    EXPECT_FALSE(PlayheadTimer().has_value());

    // Back on the internal tempo while running: on until the stop.
    StartPlaying(sequencer, window_);
    transport.source = StepSource::midiClock;
    PassClockSource(sequencer, window_);
    transport.source = StepSource::internalTempo;
    PassClockSource(sequencer, window_);
    EXPECT_EQ(PlayheadTimer(), kPlayheadPeriodMs);
    StopPlaying(sequencer, window_);
    EXPECT_FALSE(PlayheadTimer().has_value());

    // A window that is gone gets no timer, and the next window does.
    platform::DestroyWindowNow(window_);
    StartPlaying(sequencer, window_);
    EXPECT_FALSE(sequencer.playheadTimerRunning);
    StopPlaying(sequencer, window_);
    window_ = headless::CreateHeadlessWindow(PixelSize{100, 100});
    StartPlaying(sequencer, window_);
    EXPECT_EQ(PlayheadTimer(), kPlayheadPeriodMs);
}

}  // namespace
}  // namespace quillmark
