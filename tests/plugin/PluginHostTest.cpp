// The plugin in the project's own LV2 host: steps on the host's beat grid in any block size,
// instances apart from each other, the run switch without a host position, MIDI notes,
// the sample rates, and no allocation inside run().

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "cards/CardFile.h"
#include "tests/plugin/Lv2TestHost.h"
#include "tests/plugin/RunAllocations.h"

namespace quillmark::plugin::testing {
namespace {

constexpr int kBassDrum = 11;  // instrument number: line 6, side B
constexpr int kBassDrumLine = 5;
constexpr int kBassDrumNote = 36;
// Longer than any step gap the tests leave between two bass drums, shorter than the drum.
constexpr uint64_t kOnsetGap = 64;

// The frame where step k of the host's grid falls, as the host counts it from its frame 0.
uint64_t StepFrame(uint64_t k, double bpm, double rate) {
    return static_cast<uint64_t>(std::floor(static_cast<double>(k) * rate * 60.0 / (4.0 * bpm) + 0.5));
}

// The bass drum on the given steps, the others silent.
std::vector<HostEvent> Pattern(const std::vector<int>& steps) {
    std::vector<HostEvent> events{HostEvent::Switch(kBassDrum, true)};
    for (int step : steps) events.push_back(HostEvent::StepKey(kBassDrumLine, step, true));
    return events;
}

// Where a bass drum's first sounding frame lies after its start: a note at frame 0.
uint64_t DrumLead(Lv2World& world, double rate) {
    PluginRun run(world, rate);
    run.Run(4096, {HostEvent::NoteOn(0, kBassDrumNote, 127)});
    const std::vector<uint64_t> onsets = Onsets(run.left, kOnsetGap);
    return onsets.empty() ? UINT64_MAX : onsets.front();
}

// What a host's position says of its bars besides its frame.
enum class Bars {
    none,     // frame, speed and tempo only
    exact,    // bar and bar beat as the frame and the tempo put them
    rounded,  // the bar beat rounded to 1/1920 beat, as some DAWs send it
};

// Renders `frames` with the host rolling from its frame 0 at bpm, the position given once
// in the first block (as jalv does) or in every block (as a DAW does).
void RollHost(PluginRun& run, const std::vector<int>& steps, double bpm, uint32_t block, uint64_t frames,
              bool everyBlock, Bars bars = Bars::none) {
    for (uint64_t done = 0; done < frames; done += block) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(block, frames - done));
        std::vector<HostEvent> events = done == 0 ? Pattern(steps) : std::vector<HostEvent>{};
        if (done == 0 || everyBlock) {
            const double beats = static_cast<double>(done) * bpm / (60.0 * 48000.0);
            const auto bar = static_cast<int64_t>(std::floor(beats / 4.0));
            double barBeat = beats - 4.0 * static_cast<double>(bar);
            if (bars == Bars::rounded) barBeat = std::round(barBeat * 1920.0) / 1920.0;
            events.push_back(bars == Bars::none ? HostEvent::Position(0, static_cast<int64_t>(done), 1.0, bpm)
                                                : HostEvent::InBar(0, static_cast<int64_t>(done), 1.0, bpm, bar, barBeat));
        }
        run.Run(n, events);
    }
}

struct GridCase {
    double bpm;
    bool everyBlock;
    Bars bars = Bars::none;
};

std::string BarsName(Bars bars) {
    switch (bars) {
        case Bars::none: return "";
        case Bars::exact: return "InBars";
        case Bars::rounded: return "InRoundedBars";
    }
    return "";
}

class HostGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(HostGridTest, StepsSoundOnTheHostsStepFramesWhateverTheBlockSize) {
    const GridCase c = GetParam();
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    ASSERT_LT(lead, 4096u);
    // Steps 0, 5 and 10 of each bar, for three bars: on the grid's roundings both ways.
    const std::vector<int> steps{0, 5, 10};
    const uint64_t frames = StepFrame(48, c.bpm, rate);
    std::vector<uint64_t> expected;
    for (uint64_t bar = 0; bar < 3; ++bar) {
        for (int step : steps) expected.push_back(StepFrame(16 * bar + static_cast<uint64_t>(step), c.bpm, rate) + lead);
    }
    std::vector<float> reference;
    for (uint32_t block : {4096u, 1000u, 256u, 64u, 1u}) {
        SCOPED_TRACE(block);
        PluginRun run(world, rate);
        RollHost(run, steps, c.bpm, block, frames, c.everyBlock, c.bars);
        EXPECT_EQ(Onsets(run.left, kOnsetGap), expected);
        if (reference.empty()) {
            reference = run.left;
        } else {
            EXPECT_TRUE(run.left == reference) << "the render differs from the one in blocks of 4096";
        }
        if (AllocationsCountable()) {
            EXPECT_EQ(run.AllocationsInRun(), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tempos, HostGridTest,
                         ::testing::Values(GridCase{120.0, false}, GridCase{133.0, false}, GridCase{133.0, true},
                                           GridCase{120.0, false, Bars::exact}, GridCase{133.0, true, Bars::exact},
                                           GridCase{133.0, true, Bars::rounded}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.bpm)) +
                                    (info.param.everyBlock ? "BpmEveryBlock" : "BpmOnce") + BarsName(info.param.bars);
                         });

// A host's positions at frames of the whole render, each handed to run() in the block that
// holds it, at its place there.
struct TimedPosition {
    uint64_t at;
    HostEvent position;
};

PluginRun& PlayPositions(PluginRun& run, const std::vector<int>& steps, const std::vector<TimedPosition>& positions,
                         uint32_t block, uint64_t frames) {
    for (uint64_t done = 0; done < frames; done += block) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(block, frames - done));
        std::vector<HostEvent> events = done == 0 ? Pattern(steps) : std::vector<HostEvent>{};
        for (const TimedPosition& p : positions) {
            if (p.at < done || p.at >= done + n) continue;
            HostEvent e = p.position;
            e.frame = static_cast<uint32_t>(p.at - done);
            events.push_back(e);
        }
        run.Run(n, events);
    }
    return run;
}

TEST(PluginBars, TheStepsFollowTheHostsBarsThroughATempoChangeAndALoop) {
    // 48 kHz. The host's frame 0 is beat 3 of bar 2 at 120 BPM (24 000 frames a beat); at
    // frame 70 000, a beat and 11/12 into bar 3, its tempo map turns to 150 BPM (19 200 frames
    // a beat); at frame 182 000, on step 15 of bar 4, its loop jumps back to beat 1.3 of bar 1
    // (the host's frame there is another one). Each bar begins the pattern at step 0.
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    const std::vector<TimedPosition> positions{
        {0, HostEvent::InBar(0, 0, 1.0, 120.0, 2, 3.0)},
        {70000, HostEvent::InBar(0, 70000, 1.0, 150.0, 3, 46000.0 / 24000.0)},
        {182000, HostEvent::InBar(0, 30000, 1.0, 150.0, 1, 1.3)},
    };
    const std::vector<uint64_t> heard{
        24000,                   // bar 3, step 0
        24000 + 5 * 6000,        // step 5
        70000 + 16000,           // step 11: 0.8333 beat after the change
        70000 + 40000,           // bar 4, step 0
        110000 + 5 * 4800,       // step 5
        110000 + 11 * 4800,      // step 11
        182000,                  // the loop's place, in step 5 of bar 1, sounds at once
        182000 + 27840,          // step 11: 1.45 beats on
        182000 + 51840,          // bar 2, step 0
        182000 + 51840 + 24000,  // step 5
    };
    std::vector<uint64_t> expected;
    for (const uint64_t frame : heard) expected.push_back(frame + lead);
    std::vector<float> reference;
    for (uint32_t block : {4096u, 1000u, 64u, 1u}) {
        SCOPED_TRACE(block);
        PluginRun run(world, rate);
        PlayPositions(run, {0, 5, 11}, positions, block, 270000);
        EXPECT_EQ(Onsets(run.left, kOnsetGap), expected);
        if (reference.empty()) {
            reference = run.left;
        } else {
            EXPECT_TRUE(run.left == reference) << "the render differs from the one in blocks of 4096";
        }
        if (AllocationsCountable()) {
            EXPECT_EQ(run.AllocationsInRun(), 0u);
        }
    }
}

TEST(PluginBars, APositionThatCorrectsTheCountSoundsNoStepTwiceAndLosesNone) {
    // At 40 BPM (18 000 frames a step, 72 000 a beat) a drum has died away within a step,
    // so a step sounded twice would be heard twice. The host rolls from bar 0's start; at
    // `at`, its frame going on, it says it is at beat `beat` of bar 0.
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    struct Case {
        const char* what;
        uint64_t at;
        double beat;
        std::vector<int> steps;
        std::vector<uint64_t> heard;
    };
    const std::vector<Case> cases{
        {"back within step 5, which sounded", 107000, 1.26, {5}, {90000, 107000 + 287280}},
        {"back from step 6 into step 5, both sounded", 110000, 1.49, {5, 6},
         {90000, 108000, 110000 + 270720, 110000 + 288720}},
        {"on into step 6, which has not sounded: it sounds at once", 107000, 1.52, {6}, {107000, 107000 + 286560}},
        {"a rounding of our own count changes nothing", 107000, 107000.0 / 72000.0 + 0.0005, {6},
         {108000, 108000 + 288000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginRun run(world, rate);
        PlayPositions(run, c.steps,
                      {{0, HostEvent::InBar(0, 0, 1.0, 40.0, 0, 0.0)},
                       {c.at, HostEvent::InBar(0, static_cast<int64_t>(c.at), 1.0, 40.0, 0, c.beat)}},
                      4096, 420000);
        std::vector<uint64_t> expected;
        for (const uint64_t frame : c.heard) expected.push_back(frame + lead);
        EXPECT_EQ(Onsets(run.left, kOnsetGap), expected);
    }
}

TEST(PluginBars, BarsOfOtherLengthsCountInsAndBeatsBeyondTheBar) {
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    struct Case {
        const char* what;
        int64_t bar;
        double barBeat;
        double beatsPerBar;
        std::vector<int> steps;
        std::vector<uint64_t> heard;  // at 120 BPM: 6 000 frames a step
    };
    const std::vector<Case> cases{
        {"three beats: twelve steps, the pattern's last four never come", 0, 0.0, 3.0, {0, 8, 12},
         {0, 48000, 72000, 120000, 144000, 192000, 216000}},
        {"five beats: the pattern starts again on step 16, and on the next bar", 0, 0.0, 5.0, {0},
         {0, 96000, 120000, 216000}},
        {"a count-in: bar -1 stays silent until bar 0 begins", -1, 2.0, 4.0, {0, 8},
         {48000, 96000, 144000, 192000}},
        {"a bar beat beyond the bar is the next bar's start", 0, 7.0, 4.0, {0, 8},
         {0, 48000, 96000, 144000, 192000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluginRun run(world, rate);
        PlayPositions(run, c.steps, {{0, HostEvent::InBar(0, 0, 1.0, 120.0, c.bar, c.barBeat, c.beatsPerBar)}}, 4096,
                      240000);
        std::vector<uint64_t> expected;
        for (const uint64_t frame : c.heard) expected.push_back(frame + lead);
        EXPECT_EQ(Onsets(run.left, kOnsetGap), expected);
    }
}

TEST(PluginInstances, TwoInstancesWithTheirOwnPatternsPlayApart) {
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    const uint64_t frames = StepFrame(32, 120.0, rate);
    PluginRun alone(world, rate);
    RollHost(alone, {0, 5, 10}, 120.0, 256, frames, false);
    // Interleaved block by block, as a host runs two tracks.
    PluginRun first(world, rate);
    PluginRun second(world, rate);
    for (uint64_t done = 0; done < frames; done += 256) {
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(256, frames - done));
        std::vector<HostEvent> a = done == 0 ? Pattern({0, 5, 10}) : std::vector<HostEvent>{};
        std::vector<HostEvent> b = done == 0 ? Pattern({3, 8}) : std::vector<HostEvent>{};
        if (done == 0) {
            a.push_back(HostEvent::Position(0, 0, 1.0, 120.0));
            b.push_back(HostEvent::Position(0, 0, 1.0, 120.0));
        }
        first.Run(n, a);
        second.Run(n, b);
    }
    EXPECT_TRUE(first.left == alone.left);
    std::vector<uint64_t> expected;
    for (uint64_t step : {3u, 8u, 19u, 24u}) expected.push_back(StepFrame(step, 120.0, rate) + lead);
    EXPECT_EQ(Onsets(second.left, kOnsetGap), expected);
}

TEST(PluginTransport, TheHostsStopEndsTheStepsAndTheSoundDiesAway) {
    Lv2World world;
    PluginRun run(world, 48000.0);
    std::vector<HostEvent> events = Pattern({0, 4, 8, 12});
    events.push_back(HostEvent::Position(0, 0, 1.0, 120.0));
    run.Run(4096, events);
    // Stopped half way into the first block after step 4 (frame 24 000).
    for (uint32_t i = 1; i < 6; ++i) run.Run(4096, {});
    run.Run(4096, {HostEvent::Position(1000, 6 * 4096 + 1000, 0.0, 120.0)});
    for (uint32_t i = 0; i < 40; ++i) run.Run(4096, {});
    const std::vector<uint64_t> onsets = Onsets(run.left, kOnsetGap);
    ASSERT_FALSE(onsets.empty());
    EXPECT_LT(onsets.back(), 6u * 4096 + 1000) << "a step sounded after the host stopped";
    // A second of silence at the end: no voice hangs on.
    EXPECT_TRUE(std::all_of(run.left.end() - 48000, run.left.end(), [](float v) { return v == 0.0f; }));
}

TEST(PluginTransport, ZeroOrNegativeSpeedStandsStillAndTempoIsClamped) {
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    struct Case {
        double speed;
        double bpm;
        bool rolls;
        double gridBpm;  // the tempo the steps keep
    };
    const std::vector<Case> cases{
        {0.0, 120.0, false, 120.0},
        {-1.0, 120.0, false, 120.0},
        {1.0, 400.0, true, 240.0},
        {1.0, 10.0, true, 40.0},
    };
    constexpr uint64_t kFrames = 41 * 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        SCOPED_TRACE(c.bpm);
        PluginRun run(world, rate);
        // Eight steps apart: at 240 BPM a drum still ends before the next.
        std::vector<HostEvent> events = Pattern({0, 8});
        events.push_back(HostEvent::Position(0, 0, c.speed, c.bpm));
        run.Run(4096, events);
        for (uint32_t i = 1; i < kFrames / 4096; ++i) run.Run(4096, {});
        std::vector<uint64_t> expected;
        for (uint64_t step = 0; c.rolls && StepFrame(step, c.gridBpm, rate) + lead < kFrames; step += 8) {
            expected.push_back(StepFrame(step, c.gridBpm, rate) + lead);
        }
        EXPECT_EQ(Onsets(run.left, kOnsetGap), expected);
    }
}

TEST(PluginTransport, AHostFarOutOrCrawlingIsTakenAndTheNextPositionPlaysAsEver) {
    // Frames beyond what a step's frame can be counted in, as a broken host or a crawling
    // speed gives them, stand for the farthest frame we keep; a sane position after them
    // plays its steps where it always would.
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    PluginRun run(world, rate);
    std::vector<HostEvent> events = Pattern({0, 8});
    events.push_back(HostEvent::Position(0, std::numeric_limits<int64_t>::max(), 1.0, 120.0));
    events.push_back(HostEvent::Position(100, std::numeric_limits<int64_t>::min(), 1.0, 120.0));
    events.push_back(HostEvent::Position(200, 1'000'000, 1e-300, 120.0));
    run.Run(4096, events);
    run.Run(4096, {HostEvent::Position(0, 0, 1.0, 120.0)});
    constexpr uint64_t kFrames = 41 * 4096;
    for (uint64_t done = 2 * 4096; done < kFrames; done += 4096) run.Run(4096, {});
    std::vector<uint64_t> expected;
    for (uint64_t step = 8; 4096 + StepFrame(step, 120.0, rate) + lead < kFrames; step += 8) {
        expected.push_back(4096 + StepFrame(step, 120.0, rate) + lead);
    }
    std::vector<uint64_t> later;
    for (const uint64_t onset : Onsets(run.left, kOnsetGap)) {
        if (onset > 4096 + StepFrame(4, 120.0, rate)) later.push_back(onset);
    }
    EXPECT_EQ(later, expected);
}

TEST(PluginTransport, WithoutAPositionTheRunSwitchPlaysAtTheTempoControl) {
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    PluginRun run(world, rate);
    run.SetControl("tempo", 100.0f);
    run.Run(1000, Pattern({0, 8}));
    run.SetControl("run", 1.0f);
    for (uint32_t i = 0; i < 130; ++i) run.Run(1000, {});
    // The switch takes effect at the next block's first frame; step 8 follows half a bar on.
    const std::vector<uint64_t> expected{1000 + lead, 1000 + StepFrame(8, 100.0, rate) + lead,
                                         1000 + StepFrame(16, 100.0, rate) + lead};
    EXPECT_EQ(Onsets(run.left, kOnsetGap), expected);
}

TEST(PluginMidi, DrumNotesSoundTheirInstrumentOnTheirFrame) {
    Lv2World world;
    const double rate = 48000.0;
    const uint64_t lead = DrumLead(world, rate);
    PluginRun run(world, rate);
    // A bass drum, a note of no instrument, a note-on of velocity 0 (a note-off).
    run.Run(4096, {HostEvent::NoteOn(700, kBassDrumNote, 100), HostEvent::NoteOn(900, 35, 127),
                   HostEvent::NoteOn(1100, kBassDrumNote, 0)});
    for (uint32_t i = 0; i < 8; ++i) run.Run(4096, {});
    EXPECT_EQ(Onsets(run.left, kOnsetGap), std::vector<uint64_t>{700 + lead});
}

TEST(PluginRates, TheFourRatesAreTakenAndOthersRefused) {
    Lv2World world;
    struct Case {
        double rate;
        bool taken;
    };
    for (const Case& c : {Case{44100, true}, Case{48000, true}, Case{88200, true}, Case{96000, true},
                          Case{22050, false}, Case{32000, false}, Case{192000, false}, Case{48000.5, false}}) {
        SCOPED_TRACE(c.rate);
        PluginRun run(world, c.rate);
        ASSERT_EQ(run.Instance() != nullptr, c.taken);
        if (!c.taken) continue;
        // At every rate taken the drum sounds, on the step grid of that rate.
        const uint64_t lead = DrumLead(world, c.rate);
        ASSERT_LT(lead, 4096u);
        RollHost(run, {0, 4}, 120.0, 512, StepFrame(8, 120.0, c.rate), false);
        EXPECT_EQ(Onsets(run.left, kOnsetGap),
                  (std::vector<uint64_t>{lead, StepFrame(4, 120.0, c.rate) + lead}));
    }
}

}  // namespace
}  // namespace quillmark::plugin::testing

namespace quillmark::plugin::testing {
namespace {

TEST(PluginPanel, TheDspTellsItsUiThePanelWhenItChangesAndWhenAsked) {
    Lv2World world;
    PluginRun run(world, 48000.0);
    run.Run(64, {});
    EXPECT_EQ(run.panelsTold, 1) << "the first block tells the panel as it stands";
    run.Run(64, {});
    EXPECT_EQ(run.panelsTold, 1) << "an unchanged panel is not told again";
    run.Run(64, {HostEvent::StepKey(2, 7, true), HostEvent::Switch(11, true)});
    EXPECT_EQ(run.panelsTold, 2);
    EXPECT_EQ(run.toldLines, (std::array<int32_t, 6>{0, 0, 1 << 7, 0, 0, 0}));
    EXPECT_EQ(run.toldSwitches, 1 << 11);
    EXPECT_EQ(run.toldHostTempo, 0.0f);
    // The host leads: its tempo is told, and the steps as they play.
    run.Run(4096, {HostEvent::Position(0, 0, 1.0, 133.0)});
    for (int i = 0; i < 4; ++i) run.Run(4096, {});
    EXPECT_TRUE(run.toldRunning);
    EXPECT_EQ(run.toldHostTempo, 133.0f);
    EXPECT_EQ(run.toldStep, 3);  // frame 20 480 lies in step 3 (16 240 … 21 653) at 133 BPM
}

}  // namespace
}  // namespace quillmark::plugin::testing

namespace quillmark::plugin::testing {
namespace {

TEST(PluginPanel, CardsFromTheUiAreKeptWithTheSessionAndToldWhenTheUiAsks) {
    Lv2World world;
    PunchCard card;
    card.present = true;
    card.title = u"BOSSA FOR TWO";
    card.grid[5][3] = true;
    card.settings.hasSettings = true;
    card.settings.sequenceLength = 12;
    const std::string text = CardFileText(card, 3);
    PluginRun first(world, 48000.0);
    HostEvent saved;
    saved.kind = HostEvent::Kind::card;
    saved.values[0] = 3;
    saved.text = text;
    HostEvent tooFar = saved;
    tooFar.values[0] = 10;
    first.Run(64, {saved, tooFar});
    LilvState* state = first.SaveState();
    ASSERT_NE(state, nullptr);
    PluginRun second(world, 48000.0);
    second.RestoreState(state);
    lilv_state_free(state);
    HostEvent wanted;
    wanted.kind = HostEvent::Kind::panelWanted;
    second.Run(64, {wanted});
    for (std::size_t slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(second.toldCards[slot], slot == 3 ? text : std::string()) << slot;
    }
}

TEST(PluginPanel, SettingsWithoutPortsTakeTheLengthsOfTheSwitchesAndReverbValuesInRange) {
    Lv2World world;
    const double rate = 48000.0;
    struct Case {
        int length;
        std::array<float, 4> reverb;
        int toldLength;
        std::array<float, 4> toldReverb;
    };
    const std::array<float, 4> start{0.42f, 0.58f, 0.92f, 5.0f};  // preset 0's
    for (const Case& c : {Case{6, {0.7f, 0.3f, 0.5f, 20.0f}, 6, {0.7f, 0.3f, 0.5f, 20.0f}},
                          Case{7, {1.5f, -0.1f, 0.5f, 500.0f}, 16, {0.42f, 0.58f, 0.5f, 5.0f}}}) {
        SCOPED_TRACE(c.length);
        PluginRun run(world, rate);
        HostEvent settings;
        settings.kind = HostEvent::Kind::settings;
        settings.values[0] = c.length;
        settings.reverb = c.reverb;
        run.Run(64, {settings});
        EXPECT_EQ(run.toldLength, c.toldLength);
        EXPECT_EQ(run.toldReverb, c.toldReverb) << "from " << start[0];
    }
    // The length plays: a step 0 alone sounds every six steps.
    PluginRun run(world, rate);
    HostEvent six;
    six.kind = HostEvent::Kind::settings;
    six.values[0] = 6;
    six.reverb = start;
    std::vector<HostEvent> events = Pattern({0});
    events.push_back(six);
    events.push_back(HostEvent::Position(0, 0, 1.0, 120.0));
    run.Run(4096, events);
    for (int i = 0; i < 30; ++i) run.Run(4096, {});
    const std::vector<uint64_t> onsets = Onsets(run.left, kOnsetGap);
    ASSERT_GE(onsets.size(), 3u);
    for (std::size_t i = 1; i < onsets.size(); ++i) EXPECT_EQ(onsets[i] - onsets[i - 1], StepFrame(6, 120.0, rate));
}

}  // namespace
}  // namespace quillmark::plugin::testing
