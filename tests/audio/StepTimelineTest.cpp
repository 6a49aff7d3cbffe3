// The step timeline: which steps fall inside each rendered span and on which frames, from the
// internal tempo or from MIDI clock and transport bytes; then the engine that plays it, where
// a one-frame click shows the very frame a step's voice began on.
// Sections: the timeline alone · the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/StepTimeline.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

using Kind = TimelineEvent::Kind;

// --- the timeline alone ---

struct Heard {
    uint64_t frame = 0;
    int32_t sample = -1;
    bool operator==(const Heard&) const = default;
};

// Step k sounds instrument k, so what was heard tells which step played.
StepScore OneHitPerStep() {
    StepScore score;
    for (int k = 0; k < kTimelineSteps; ++k) {
        score.hits[static_cast<std::size_t>(k)][0] = {k, 1.0f};
        score.counts[static_cast<std::size_t>(k)] = 1;
    }
    return score;
}

// A timeline run span after span without gaps, as the engine runs it; what it started and told
// is kept.
struct Spans {
    StepTimeline timeline;
    TimelineEvents events;
    std::vector<Heard> heard;
    std::vector<TimelineEvent> told;
    uint64_t next = 0;  // the first frame of the next span

    Spans() { timeline.score = OneHitPerStep(); }

    static void Start(void* self, int32_t sample, float, uint64_t frame) {
        static_cast<Spans*>(self)->heard.push_back({frame, sample});
    }
    void Span(uint32_t frames, std::span<const PlacedMidiByte> bytes = {}) {
        RunTimelineSpan(timeline, next, frames, bytes, {&Start, this}, events, 0);
        next += frames;
        for (TimelineEvent e; events.Pop(e);) told.push_back(e);
    }
    // Spans of `size` frames until `end` (the last one shorter when it has to be).
    void Until(uint64_t end, uint32_t size) {
        while (next < end) Span(static_cast<uint32_t>(std::min<uint64_t>(size, end - next)));
    }
    std::vector<uint64_t> Frames() const {
        std::vector<uint64_t> frames;
        for (const Heard& h : heard) frames.push_back(h.frame);
        return frames;
    }
};

// Step k of a grid anchored at `anchor`, at a whole tempo: anchor + k × rate × 15 / bpm,
// rounded half up, in integers.
uint64_t GridFrame(uint64_t anchor, uint64_t k, uint64_t bpm, uint64_t rate = 48000) {
    return anchor + (2 * k * rate * 15 + bpm) / (2 * bpm);
}

const uint32_t kSpanSizes[] = {1, 64, 441, 512, 1000};

TEST(StepTimeline, InternalGridIsFrameExactWhateverTheSpanSize) {
    for (const uint64_t bpm : {40u, 120u, 133u, 240u}) {
        for (const uint32_t size : kSpanSizes) {
            SCOPED_TRACE(::testing::Message() << bpm << " BPM, spans of " << size);
            Spans s;
            SetTimelineTempo(s.timeline, static_cast<double>(bpm));
            s.Until(3 * size, size);  // stopped: nothing plays
            ASSERT_TRUE(s.heard.empty());
            const uint32_t generation = StartTimeline(s.timeline);
            const uint64_t anchor = s.next;
            constexpr uint64_t kSteps = 20;  // past the end of the pattern
            s.Until(GridFrame(anchor, kSteps - 1, bpm) + 1, size);

            std::vector<Heard> want;
            for (uint64_t k = 0; k < kSteps; ++k) {
                want.push_back({GridFrame(anchor, k, bpm), static_cast<int32_t>(k % kTimelineSteps)});
            }
            EXPECT_EQ(s.heard, want);
            ASSERT_EQ(s.told.size(), kSteps);
            for (uint64_t k = 0; k < kSteps; ++k) {
                EXPECT_EQ(s.told[k].kind, k == 0 ? Kind::started : Kind::step) << k;
                EXPECT_EQ(s.told[k].step, k % kTimelineSteps) << k;
                EXPECT_EQ(s.told[k].frame, want[k].frame) << k;
                EXPECT_EQ(s.told[k].generation, generation) << k;
            }
            EXPECT_EQ(s.timeline.figures.steps, kSteps);
        }
    }
}

TEST(StepTimeline, StartBeginsOnTheFirstFrameOfTheNextSpan) {
    struct Case {
        bool soundFirstStep;
        std::vector<Heard> want;  // frames after the span the run starts in
        Kind firstTold;
        uint8_t firstStep;
    };
    const Case cases[] = {
        {true, {{0, 0}, {6000, 1}, {12000, 2}}, Kind::started, 0},
        // A controller's press: the run stands at step 0 and step 1 comes a step later.
        {false, {{6000, 1}, {12000, 2}}, Kind::step, 1},
    };
    for (const Case& c : cases) {
        for (const uint32_t size : {441u, 1000u}) {
            SCOPED_TRACE(::testing::Message() << c.soundFirstStep << ", spans of " << size);
            Spans s;
            s.Until(5 * size + 7, size);  // the last span is 7 frames: the start comes after it
            StartTimeline(s.timeline, c.soundFirstStep);
            EXPECT_TRUE(s.heard.empty()) << "an edit applies from the next span only";
            const uint64_t anchor = s.next;
            s.Until(anchor + 12001, size);
            std::vector<Heard> want = c.want;
            for (Heard& h : want) h.frame += anchor;
            EXPECT_EQ(s.heard, want);
            ASSERT_FALSE(s.told.empty());
            EXPECT_EQ(s.told.front().kind, c.firstTold);
            EXPECT_EQ(s.told.front().step, c.firstStep);
            EXPECT_TRUE(s.timeline.running);
        }
    }
}

TEST(StepTimeline, AStartWhileRunningRestartsAtStepZeroAndAStopEndsTheRun) {
    Spans s;
    StartTimeline(s.timeline);
    s.Until(13000, 441);  // steps 0, 1, 2
    ASSERT_EQ(s.heard.size(), 3u);
    // Start again mid-run: step 0 on the next span's first frame, a fresh grid from there.
    StartTimeline(s.timeline);
    const uint64_t restart = s.next;
    s.Until(restart + 6001, 441);
    ASSERT_EQ(s.heard.size(), 5u);
    EXPECT_EQ(s.heard[3], (Heard{restart, 0}));
    EXPECT_EQ(s.heard[4], (Heard{restart + 6000, 1}));

    StopTimeline(s.timeline);
    s.Until(s.next + 60000, 441);
    EXPECT_EQ(s.heard.size(), 5u) << "nothing plays after a stop";
    EXPECT_FALSE(s.timeline.running);
    EXPECT_EQ(s.timeline.step, 1u);

    StartTimeline(s.timeline);
    const uint64_t again = s.next;
    s.Span(441);
    ASSERT_EQ(s.heard.size(), 6u);
    EXPECT_EQ(s.heard.back(), (Heard{again, 0}));
}

TEST(StepTimeline, TheLengthWrapsAndAShorterOneSendsThePositionBackToZero) {
    for (const uint64_t length : {1u, 5u, 16u}) {
        SCOPED_TRACE(length);
        Spans s;
        EXPECT_GT(SetTimelineLength(s.timeline, length), 0u);
        StartTimeline(s.timeline);
        s.Until(GridFrame(0, 34, 120) + 1, 512);
        ASSERT_EQ(s.heard.size(), 35u);
        for (std::size_t k = 0; k < s.heard.size(); ++k) {
            EXPECT_EQ(s.heard[k].sample, static_cast<int32_t>(k % length)) << k;
        }
    }
    // Outside 1..16 the whole pattern plays.
    for (const uint64_t wrong : {0u, 17u, 1000u}) {
        StepTimeline t;
        SetTimelineLength(t, wrong);
        EXPECT_EQ(t.length, 16u) << wrong;
    }
    // Shortened behind the position: back to 0, so step 1 is next.
    Spans s;
    StartTimeline(s.timeline);
    s.Until(GridFrame(0, 10, 120) + 1, 512);  // steps 0..10
    ASSERT_EQ(s.heard.back().sample, 10);
    const uint32_t generation = SetTimelineLength(s.timeline, 8);
    EXPECT_EQ(s.timeline.step, 0u);
    s.Until(GridFrame(0, 12, 120) + 1, 512);
    ASSERT_EQ(s.heard.size(), 13u);
    EXPECT_EQ(s.heard[11], (Heard{GridFrame(0, 11, 120), 1}));
    EXPECT_EQ(s.heard[12], (Heard{GridFrame(0, 12, 120), 2}));
    EXPECT_EQ(s.told.back().generation, generation);
}

TEST(StepTimeline, ATempoChangeTakesEffectAfterTheStepAlreadyDue) {
    for (const uint64_t bpm : {240u, 133u, 40u}) {
        for (const uint32_t size : kSpanSizes) {
            SCOPED_TRACE(::testing::Message() << "120 to " << bpm << " BPM, spans of " << size);
            Spans s;
            SetTimelineTempo(s.timeline, 120.0);
            StartTimeline(s.timeline);
            s.Until(7000, size);  // steps 0 and 1 played; step 2 is due at 12 000
            ASSERT_EQ(s.heard.size(), 2u);
            SetTimelineTempo(s.timeline, static_cast<double>(bpm));
            s.Until(GridFrame(12000, 4, bpm) + 1, size);
            std::vector<uint64_t> want = {0, 6000, 12000};
            for (uint64_t k = 1; k <= 4; ++k) want.push_back(GridFrame(12000, k, bpm));
            EXPECT_EQ(s.Frames(), want);
        }
    }
    // Stopped, the first step of the next run already has the new tempo.
    Spans s;
    SetTimelineTempo(s.timeline, 240.0);
    StartTimeline(s.timeline);
    s.Until(3001, 100);
    EXPECT_EQ(s.Frames(), (std::vector<uint64_t>{0, 3000}));
}

TEST(StepTimeline, AbsurdTemposNeitherStallNorRace) {
    // Not a number, infinity and below 1 BPM count as 1 BPM.
    for (const double bpm : {0.0, -5.0, 0.5, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(FramesPerStep(bpm, 48000), 720000.0) << bpm;
    }
    EXPECT_EQ(FramesPerStep(120.0, 48000), 6000.0);
    EXPECT_EQ(FramesPerStep(120.0, 44100), 5512.5);
}

PlacedMidiByte At(uint64_t frame, uint8_t status) { return {frame, status}; }

TEST(StepTimeline, MidiClockStepsEverySixthByteAndFollowsTheTransport) {
    Spans s;
    SetTimelineSource(s.timeline, StepSource::midiClock);
    // Clock before a start moves nothing; start sounds step 0 on its byte; the sixth clock
    // after it plays step 1 on its own frame.
    std::vector<PlacedMidiByte> first = {At(5, 0xF8), At(100, 0xF8), At(200, 0xFA)};
    for (uint64_t c = 1; c <= 6; ++c) first.push_back(At(200 + 40 * c, 0xF8));
    s.Span(512, first);
    EXPECT_EQ(s.heard, (std::vector<Heard>{{200, 0}, {440, 1}}));

    // Six more play step 2; three, a stop (told with the step it ended on), clocks that move
    // nothing, a continue (the three before the stop are forgotten), six: step 3.
    std::vector<PlacedMidiByte> second;
    for (uint64_t c = 0; c < 6; ++c) second.push_back(At(512 + 10 * c, 0xF8));  // step 2 at 562
    for (uint64_t c = 0; c < 3; ++c) second.push_back(At(600 + 10 * c, 0xF8));
    second.push_back(At(700, 0xFC));
    for (uint64_t c = 0; c < 12; ++c) second.push_back(At(710 + c, 0xF8));
    second.push_back(At(800, 0xFC));  // stopped already: not told again
    second.push_back(At(900, 0xFB));
    for (uint64_t c = 1; c <= 6; ++c) second.push_back(At(900 + 10 * c, 0xF8));  // step 3 at 960
    s.Span(512, second);
    EXPECT_EQ(s.heard, (std::vector<Heard>{{200, 0}, {440, 1}, {562, 2}, {960, 3}}));

    struct Told {
        Kind kind;
        uint8_t step;
        uint64_t frame;
        bool operator==(const Told&) const = default;
    };
    std::vector<Told> told;
    for (const TimelineEvent& e : s.told) told.push_back({e.kind, e.step, e.frame});
    const std::vector<Told> want = {{Kind::started, 0, 200}, {Kind::step, 1, 440},  {Kind::step, 2, 562},
                                    {Kind::stopped, 2, 700}, {Kind::continued, 2, 900}, {Kind::step, 3, 960}};
    EXPECT_EQ(told, want);

    // A continue while running (sent twice) counts six clocks afresh from it.
    std::vector<PlacedMidiByte> third;
    for (uint64_t c = 0; c < 3; ++c) third.push_back(At(1024 + 10 * c, 0xF8));
    third.push_back(At(1100, 0xFB));
    for (uint64_t c = 1; c <= 6; ++c) third.push_back(At(1100 + 10 * c, 0xF8));  // step 4 at 1160
    s.Span(512, third);
    EXPECT_EQ(s.heard.back(), (Heard{1160, 4}));
    EXPECT_EQ(s.heard.size(), 5u);

    // Under the external clock the internal tempo plays nothing, however long.
    s.Until(s.next + 100000, 512);
    EXPECT_EQ(s.heard.size(), 5u);
}

TEST(StepTimeline, TheRunSwitchUnderMidiClockStartsAtOnceAndTheClockStepsOn) {
    Spans s;
    SetTimelineSource(s.timeline, StepSource::midiClock);
    s.Span(300);
    StartTimeline(s.timeline);
    std::vector<PlacedMidiByte> clocks;
    for (uint64_t c = 1; c <= 6; ++c) clocks.push_back(At(300 + 20 * c, 0xF8));
    s.Span(512, clocks);
    EXPECT_EQ(s.heard, (std::vector<Heard>{{300, 0}, {420, 1}}));
    // Back to the internal tempo while running: its grid starts at the next span.
    SetTimelineSource(s.timeline, StepSource::internalTempo);
    const uint64_t anchor = s.next;
    s.Until(anchor + 12001, 441);
    EXPECT_EQ(s.Frames(), (std::vector<uint64_t>{300, 420, anchor + 6000, anchor + 12000}));
}

TEST(StepTimeline, EventsCarryTheGenerationOfTheEditBeforeThem) {
    Spans s;
    const uint32_t started = StartTimeline(s.timeline);
    s.Until(6001, 512);
    const uint32_t shortened = SetTimelineLength(s.timeline, 8);
    s.Until(12001, 512);
    const uint32_t stopped = StopTimeline(s.timeline);
    EXPECT_LT(started, shortened);
    EXPECT_LT(shortened, stopped);
    ASSERT_EQ(s.told.size(), 3u);
    EXPECT_EQ(s.told[0].generation, started);
    EXPECT_EQ(s.told[1].generation, started);
    EXPECT_EQ(s.told[2].generation, shortened);
    // Tempo and source edits move no position: no new generation.
    SetTimelineTempo(s.timeline, 90.0);
    SetTimelineSource(s.timeline, StepSource::midiClock);
    EXPECT_EQ(s.timeline.generation, stopped);
}

// --- the engine ---

namespace headless = platform::headless;

const FrameTime kStart = FrameTime{} + std::chrono::hours(5);

// The time the headless device stamps a pull starting at `frame` with.
FrameTime AtFrame(uint64_t frame) {
    return kStart + std::chrono::nanoseconds((frame * 1'000'000'000ull + kOutputRate / 2) / kOutputRate);
}

std::vector<uint64_t> SoundingFrames(const std::vector<int16_t>& stereo, uint64_t first) {
    std::vector<uint64_t> frames;
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        if (stereo[i] != 0) frames.push_back(first + i / 2);
    }
    return frames;
}

// A one-frame click on every step, at the rate given (96 kHz clicks go the streamed path).
void LoadClick(AudioEngine& engine, uint32_t rate) {
    const int32_t click = engine.AddSample(testing::MakeMono(rate, rate == 96000 ? std::vector<float>{0.5f, 0.5f}
                                                                                 : std::vector<float>{0.5f}));
    ASSERT_EQ(click, 0);
    engine.EditTimeline([](StepTimeline& t) {
        for (std::size_t k = 0; k < kTimelineSteps; ++k) {
            t.score.hits[k][0] = {0, 1.0f};
            t.score.counts[k] = 1;
        }
    });
}

TEST(StepTimelineEngine, AStepsVoiceBeginsOnItsFrameInTheRenderedOutput) {
    for (const uint32_t rate : {48000u, 96000u}) {
        for (const uint32_t size : kSpanSizes) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz click, spans of " << size);
            AudioEngine engine;
            LoadClick(engine, rate);
            std::vector<int16_t> out(2 * static_cast<std::size_t>(size));
            engine.RenderBlock(out.data(), size);
            engine.EditTimeline([](StepTimeline& t) {
                SetTimelineTempo(t, 133.0);
                return StartTimeline(t);
            });
            const uint64_t anchor = size;
            std::vector<uint64_t> sounded;
            for (uint64_t at = anchor; at <= GridFrame(anchor, 5, 133); at += size) {
                engine.RenderBlock(out.data(), size);
                for (const uint64_t f : SoundingFrames(out, at)) sounded.push_back(f);
            }
            std::vector<uint64_t> want;
            for (uint64_t k = 0; k <= 5; ++k) want.push_back(GridFrame(anchor, k, 133));
            EXPECT_EQ(sounded, want);
            EXPECT_EQ(engine.VoiceAt(0).startFrame, want.back());
        }
    }
}

TEST(StepTimelineEngine, MutedTheTimelineRunsOnButStartsNoVoice) {
    AudioEngine engine;
    LoadClick(engine, 48000);
    engine.SetMuted(true);
    engine.EditTimeline([](StepTimeline& t) { return StartTimeline(t); });
    std::vector<int16_t> out(2 * 512);
    for (int b = 0; b < 30; ++b) engine.RenderBlock(out.data(), 512);
    EXPECT_EQ(engine.ActiveVoiceCount(), 0);
    EXPECT_EQ(engine.TimelineFiguresNow().steps, 3u);  // 0, 6000, 12000 within 15 360 frames
    engine.SetMuted(false);
    const uint64_t next = engine.RenderedFrameCount();
    for (int b = 0; b < 7; ++b) engine.RenderBlock(out.data(), 512);
    EXPECT_EQ(engine.VoiceAt(0).startFrame, GridFrame(0, 3, 120));
    EXPECT_GT(GridFrame(0, 3, 120), next);
}

class TimelineDevice : public ::testing::Test {
protected:
    void Open(uint32_t period) {
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioPeriod(period);
        headless::SetHeadlessAudioStartTime(kStart);
        LoadClick(engine_, 48000);
        ASSERT_TRUE(engine_.OpenOutput());
        period_ = period;
    }
    void TearDown() override {
        engine_.CloseOutput();
        headless::ResetHeadlessAudio();
    }
    // One period; the frames that sounded in it, as output frames.
    std::vector<uint64_t> Pull() {
        const std::vector<int16_t> one = headless::PullHeadlessAudio(period_);
        EXPECT_EQ(one.size(), 2u * period_);
        const std::vector<uint64_t> sounded = SoundingFrames(one, pulled_);
        pulled_ += period_;
        return sounded;
    }
    void Pulls(int count) {
        for (int i = 0; i < count; ++i) {
            for (const uint64_t f : Pull()) sounded_.push_back(f);
        }
    }

    AudioEngine engine_;
    uint32_t period_ = 0;
    uint64_t pulled_ = 0;
    std::vector<uint64_t> sounded_;
};

class TimelineDevicePeriod : public TimelineDevice, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TimelineDevicePeriod, RendersOnlyItselfSoAChangeIsHeardInTheNextOne) {
    const uint32_t period = GetParam();
    Open(period);
    EXPECT_EQ(engine_.RenderedFrameCount(), 0u) << "nothing rendered ahead at open";
    Pulls(3);
    EXPECT_EQ(engine_.RenderedFrameCount(), 3u * period);
    EXPECT_TRUE(sounded_.empty());

    // The run switch between two pulls: step 0 on the first frame of the next one.
    engine_.EditTimeline([](StepTimeline& t) { return StartTimeline(t); });
    EXPECT_EQ(engine_.RenderedFrameCount(), 3u * period);
    const std::vector<uint64_t> next = Pull();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), 3u * period);
    EXPECT_EQ(engine_.RenderedFrameCount(), 4u * period);

    // A press between pulls, likewise.
    while (pulled_ < 3000) Pull();
    engine_.TriggerVoice(0, 1.0f);
    const uint64_t pressed = pulled_;
    EXPECT_EQ(Pull(), std::vector<uint64_t>{pressed});

    // A stop between pulls: no step after it, though the next was due in that period.
    while (pulled_ + period <= 3 * period + 6000) Pull();
    engine_.EditTimeline([](StepTimeline& t) { return StopTimeline(t); });
    sounded_.clear();
    Pulls(static_cast<int>(20000 / period));
    EXPECT_TRUE(sounded_.empty());
}

INSTANTIATE_TEST_SUITE_P(DevicePeriods, TimelineDevicePeriod, ::testing::Values(128u, 256u, 441u, 512u, 1024u),
                         [](const auto& info) { return std::to_string(info.param) + "frames"; });

TEST_F(TimelineDevice, BytesByArrivalTimeArePlacedOnTheOutputClockLine) {
    Open(441);
    engine_.EditTimeline([](StepTimeline& t) { SetTimelineSource(t, StepSource::midiClock); });
    Pulls(2);  // the line is anchored by the pulls
    // A byte arriving d frames after a pull's request lands d frames into the next period:
    // the frames after a pull are the first a byte can still reach.
    for (const uint64_t d : {0u, 1u, 220u, 440u}) {
        SCOPED_TRACE(d);
        const uint64_t requested = pulled_ - 441;  // the last pull's first frame, at its time
        engine_.PushArrivedMidi(0xFA, AtFrame(requested + d));
        const uint64_t spanStart = pulled_;
        EXPECT_EQ(Pull(), std::vector<uint64_t>{spanStart + d});
        TimelineEvent e;
        ASSERT_TRUE(engine_.PopTimelineEvent(e));
        EXPECT_EQ(e.kind, Kind::started);
        EXPECT_EQ(e.frame, spanStart + d);
        EXPECT_EQ(e.renderedAt,
                  std::chrono::duration_cast<std::chrono::nanoseconds>(AtFrame(spanStart).time_since_epoch()).count());
    }
    const TimelineFigures figures = engine_.TimelineFiguresNow();
    EXPECT_EQ(figures.bytesByTime, 4u);
    EXPECT_EQ(figures.lateBytes, 0u);
    EXPECT_EQ(figures.leastSlackFrames, 0);
    EXPECT_EQ(figures.bytesOnFrames, 0u);
}

TEST_F(TimelineDevice, LateBytesGoOnTheFirstFrameOfTheSpanAndAreCounted) {
    Open(512);
    engine_.EditTimeline([](StepTimeline& t) { SetTimelineSource(t, StepSource::midiClock); });
    Pulls(4);
    // Stamped before the span (the machine slept, the MIDI thread lagged).
    engine_.PushArrivedMidi(0xFA, AtFrame(100));
    EXPECT_EQ(Pull(), std::vector<uint64_t>{4 * 512});
    TimelineFigures figures = engine_.TimelineFiguresNow();
    EXPECT_EQ(figures.lateBytes, 1u);
    // On the line, a time stands a period after the frame a pull began at then.
    EXPECT_EQ(figures.leastSlackFrames, (100 + 512) - 4 * 512);

    // Stamped before the byte ahead of it: never before that byte, so the steps keep the
    // order the bytes came in.
    engine_.PushArrivedMidi(0xFA, AtFrame(pulled_ - 512 + 300));
    engine_.PushArrivedMidi(0xFA, AtFrame(pulled_ - 512 + 100));
    const uint64_t first = pulled_;
    Pull();
    figures = engine_.TimelineFiguresNow();
    EXPECT_EQ(figures.lateBytes, 2u);
    EXPECT_EQ(figures.bytesByTime, 3u);
    std::vector<uint64_t> frames;
    for (TimelineEvent e; engine_.PopTimelineEvent(e);) frames.push_back(e.frame);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1], first + 300);
    EXPECT_GE(frames[2], frames[1]);
}

TEST_F(TimelineDevice, BeforeThePullsAnchorTheLineBytesGoOnTheSpansFirstFrame) {
    LoadClick(engine_, 48000);
    engine_.EditTimeline([](StepTimeline& t) { SetTimelineSource(t, StepSource::midiClock); });
    std::vector<int16_t> out(2 * 512);
    engine_.RenderBlock(out.data(), 512);
    engine_.PushArrivedMidi(0xFA, kStart + std::chrono::hours(1));
    engine_.RenderBlock(out.data(), 512);
    EXPECT_EQ(SoundingFrames(out, 512), std::vector<uint64_t>{512});
    const TimelineFigures figures = engine_.TimelineFiguresNow();
    EXPECT_EQ(figures.bytesByTime, 1u);
    EXPECT_EQ(figures.lateBytes, 0u);
    EXPECT_EQ(figures.leastSlackFrames, INT64_MAX);
    TimelineEvent e;
    ASSERT_TRUE(engine_.PopTimelineEvent(e));
    EXPECT_EQ(e.renderedAt, 0) << "no device request rendered it";
}

TEST_F(TimelineDevice, BytesTheDeliveringClientPlacedKeepTheirFrames) {
    Open(441);
    engine_.EditTimeline([](StepTimeline& t) { SetTimelineSource(t, StepSource::midiClock); });
    Pulls(1);
    headless::QueueHeadlessPeriodMidi(37, {0xFA});
    headless::QueueHeadlessPeriodMidi(50, {0x90, 60, 100});  // a note: not the timeline's
    for (uint32_t c = 1; c <= 6; ++c) headless::QueueHeadlessPeriodMidi(37 + 60 * c, {0xF8});
    EXPECT_EQ(Pull(), (std::vector<uint64_t>{441 + 37, 441 + 37 + 360}));
    const TimelineFigures figures = engine_.TimelineFiguresNow();
    EXPECT_EQ(figures.bytesOnFrames, 7u);
    EXPECT_EQ(figures.bytesByTime, 0u);
    EXPECT_EQ(figures.steps, 2u);
}

}  // namespace
}  // namespace quillmark
