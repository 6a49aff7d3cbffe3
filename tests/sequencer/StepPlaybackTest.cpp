// One step as the timeline plays it and the panel shows it: the counter, what sounds, and
// which lamps are repainted.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "audio/SoundPart.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/StepPlayback.h"
#include "tests/support/EngineProbe.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark {
namespace {

using platform::PixelRect;
using platform::PixelSize;
namespace headless = platform::headless;

using testing::PlayNextStep;
using testing::PlayUntilStep;
using testing::Trigger;

// Fixture that plays steps through the real engine and a headless window, so a test can compare
// the voices started, the rectangles invalidated and the immediate paints counted. Each line owns
// two samples, and tests set pattern, switches and faders straight in the sequencer's state before
// letting a step play. Inside this namespace `testing::` means the project's own helpers, so
// gtest's names need the leading `::`.
class StepPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessWindows();
        window_ = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
        const int32_t base = testing::AddConstantSamples(sound.audioEngine, 12, 4800, 0.25f);
        for (int line = 0; line < kPatternLines; ++line) {
            sound.LineSampleTable[static_cast<std::size_t>(line)] = {base + 2 * line, base + 2 * line + 1};
        }
    }
    void TearDown() override { headless::ResetHeadlessWindows(); }

    void SilenceEngine() { testing::SilenceEngine(sound.audioEngine); }

    // None when the step never came.
    std::optional<std::vector<Trigger>> VoicesOfStep(uint64_t step) {
        return testing::VoicesOfStep(sequencer, window_, step);
    }

    // The voices started since the engine was silenced, in the order they were claimed.
    std::vector<Trigger> Triggers() { return testing::SoundingVoices(sound.audioEngine); }

    // Side 0 is the instrument of the line's first switch, side 1 that of its second.
    int32_t Sample(int line, int side) const {
        return sound.LineSampleTable[static_cast<std::size_t>(line)][static_cast<std::size_t>(side)];
    }

    // Writes the toggle bit directly instead of clicking, so setting up a test invalidates nothing
    // in the window.
    void SetSwitch(const char* name, bool on) {
        panel.toggleBits.set(static_cast<std::size_t>(FindElementRow(name)), on);
    }
    // Offsets are counted from the bottom of the fader's travel: 0 is silent, 650 is full volume,
    // and 325 gives a gain of 0.5.
    void SetFader(int line, int32_t offset) {
        panel.sliderOffsets[static_cast<std::size_t>(LineControls(line).slider)] = offset;
    }
    // Changes the pattern without asking for a repaint, so the rectangles recorded later come from
    // the code under test.
    void Punch(int line, int step) {
        transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] = true;
    }

    PixelRect KeyRect(int line, int step) const {
        return GrowRect(ElementClientRect(window_, 3 + 16 * line + step, 0), 2);
    }
    PixelRect LampRect() const { return GrowRect(ElementClientRect(window_, FindBeatLampRow(), 0), 2); }

    // A fresh sound and sequencer for every test.
    SoundPart sound;
    // Declared after `sound`, which it is built on, and before the two references below, which
    // bind to its members; members are initialized in this order.
    SequencerPart sequencer{sound};
    PanelState& panel = sequencer.panel;
    Transport& transport = sequencer.transport;
    platform::WindowHandle window_ = nullptr;
};

// After a start the first step shown is 0, and the listed steps are the ones after it. With length
// 5 the counter goes 1, 2, 3, 4 and then back to 0, so the length itself is never shown as a step.
TEST_F(StepPlayback, CounterWrapsAtThePatternLength) {
    const struct {
        uint64_t length;
        std::vector<uint64_t> steps;
    } cases[] = {
        {5, {1, 2, 3, 4, 0, 1, 2}},
        {16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        transport.sequenceLength = c.length;
        StartPlaying(sequencer, window_);
        ASSERT_TRUE(PlayNextStep(sequencer, window_));
        ASSERT_EQ(transport.currentStep, 0u);
        std::vector<uint64_t> seen;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            ASSERT_TRUE(PlayNextStep(sequencer, window_));
            seen.push_back(transport.currentStep);
        }
        EXPECT_EQ(seen, c.steps);
        // Stopping here lets the next case begin again at step 0 with its own length.
        StopPlaying(sequencer, window_);
    }
}

// Step 1 is punched, switched on and at full volume, so a timeline that did advance from step 0
// would be heard as well as counted.
TEST_F(StepPlayback, AStepWhileStoppedChangesNothing) {
    Punch(0, 1);
    SetSwitch("sw_001", true);
    SetFader(0, 650);
    transport.currentStep = 0;
    // A stopped timeline plays nothing, whatever time passes (ten seconds here).
    EXPECT_FALSE(PlayNextStep(sequencer, window_, 480'000));
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_EQ(sound.audioEngine.TimelineFiguresNow().steps, 0u);
    EXPECT_TRUE(Triggers().empty());
    EXPECT_TRUE(headless::InvalidatedRects(window_).empty());
    EXPECT_EQ(headless::PaintNowCount(window_), 0);
}

// The gain is the fader offset over 650: 325 gives 0.5 and 65 gives 0.1. When both switches are
// on, side 0 claims its voice before side 1.
TEST_F(StepPlayback, BothInstrumentsOfALineSoundAtTheLineVolume) {
    const struct {
        bool a, b;
        int32_t offset;
        std::vector<Trigger> expected;
    } cases[] = {
        {true, true, 325, {{Sample(2, 0), 0.5f}, {Sample(2, 1), 0.5f}}},
        {true, false, 650, {{Sample(2, 0), 1.0f}}},
        {false, true, 65, {{Sample(2, 1), 0.1f}}},
        {false, false, 650, {}},
        {true, true, 0, {}},  // a fader at the bottom is silent
    };
    Punch(2, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << c.b << " " << c.offset);
        SetSwitch("sw_003", c.a);
        SetSwitch("sw_024", c.b);
        SetFader(2, c.offset);
        // The result is an optional, and an empty optional differs from an empty vector. The
        // silent cases therefore still require step 7 to have been played.
        EXPECT_EQ(VoicesOfStep(7), c.expected);
    }
}

TEST_F(StepPlayback, EveryLineSoundsItsOwnInstruments) {
    // Indexed by line, then side. The second column does not follow a regular numbering, so the
    // names are spelled out.
    const char* switches[6][2] = {{"sw_001", "sw_028"}, {"sw_002", "sw_026"}, {"sw_003", "sw_024"},
                                  {"sw_004", "sw_022"}, {"sw_005", "sw_020"}, {"sw_006", "sw_017"}};
    std::vector<Trigger> expected;
    for (int line = 0; line < kPatternLines; ++line) {
        Punch(line, 4);
        SetFader(line, 65 * (line + 1));
        SetSwitch(switches[line][0], true);
        SetSwitch(switches[line][1], true);
        const float volume = static_cast<float>(65 * (line + 1)) / 650.0f;
        expected.push_back({Sample(line, 0), volume});
        expected.push_back({Sample(line, 1), volume});
    }
    Punch(0, 5);  // another step: not heard
    EXPECT_EQ(VoicesOfStep(4), expected);
}

TEST_F(StepPlayback, NoLengthTakesTheTimelineBeyondTheGridAndPatternViewSoundsNothing) {
    for (int line = 0; line < kPatternLines; ++line) {
        for (int step = 0; step < kPatternSteps; ++step) Punch(line, step);
        SetFader(line, 650);
    }
    panel.toggleBits.set();
    // Gets the timeline running; without that the rendering below would advance no step.
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 0));
    // Lengths no switch has: the timeline keeps to its sixteen steps.
    for (const uint64_t length : {uint64_t{0}, uint64_t{17}, UINT64_MAX}) {
        SCOPED_TRACE(length);
        // The length goes straight into the engine's timeline, bypassing the transport, to reach
        // the limit the timeline itself keeps.
        sound.audioEngine.EditTimeline([length](StepTimeline& timeline) { return SetTimelineLength(timeline, length); });
        std::vector<uint64_t> played;
        // Two steps more than the grid has, so the wrap from 15 to 0 falls within the run wherever
        // it begins.
        for (int i = 0; i < kPatternSteps + 2; ++i) {
            const uint64_t before = sound.audioEngine.TimelineFiguresNow().steps;
            testing::RenderFrames(sound.audioEngine, 6000);  // a step at 120 BPM
            ASSERT_EQ(sound.audioEngine.TimelineFiguresNow().steps, before + 1);
            // Used here to read the timeline's step; nothing is changed.
            sound.audioEngine.EditTimeline([&played](StepTimeline& timeline) { played.push_back(timeline.step); });
        }
        // Starts at the second entry because the first step depends on where the previous length
        // left the timeline.
        for (std::size_t i = 1; i < played.size(); ++i) EXPECT_EQ(played[i], (played[i - 1] + 1) % kPatternSteps);
    }
    // The loop above leaves voices behind that would otherwise be counted as sounded by the
    // pattern-view step.
    SilenceEngine();
    transport.patternView = true;  // with the mixer left unmuted: the step itself stays silent
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_TRUE(Triggers().empty());
}

// Steps 1 and 2 both hold punched keys that an ordinary advance would repaint, so an empty list of
// rectangles shows that pattern view skips them. The immediate paint still happens once a step,
// hence the count of 2.
TEST_F(StepPlayback, PatternViewAdvancesTheCounterSilentlyWithoutRepaintingKeys) {
    Punch(1, 1);
    Punch(1, 2);
    SetSwitch("sw_002", true);
    SetFader(1, 650);
    transport.patternView = true;
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 0));  // the start shows the lamp
    // Drops the lamp's first drawing, which would otherwise appear among the rectangles checked
    // below.
    headless::ClearWindowRecords(window_);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 2u);
    EXPECT_TRUE(Triggers().empty());
    EXPECT_TRUE(transport.beatLampLit);
    EXPECT_TRUE(headless::InvalidatedRects(window_).empty()) << "the steady lamp and lit keys need no repaint";
    EXPECT_EQ(headless::PaintNowCount(window_), 2);

    transport.patternView = false;  // switching it off lets the next step sound
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(Triggers().size(), 0u) << "step 3 has no hole";
    // The counter stands at 3, so the timeline has to wrap through step 0 before it reaches step 1
    // again.
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 1));
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(1, 0), 1.0f}}));
}

TEST_F(StepPlayback, AStartSoundsStepZeroOnTheNextSpanAndStepOneAStepLater) {
    Punch(0, 0);
    Punch(3, 1);
    SetSwitch("sw_001", true);
    SetSwitch("sw_004", true);
    SetFader(0, 650);
    SetFader(3, 650);
    // Moves the engine off frame 0, so a start frame that was merely left at zero could not pass
    // for the right one.
    testing::RenderFrames(sound.audioEngine, 1234);
    const uint64_t pressedAt = sound.audioEngine.RenderedFrameCount();
    StartPlaying(sequencer, window_);  // as the run switch starts the transport
    EXPECT_TRUE(Triggers().empty()) << "nothing sounds before the next span";
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(0, 0), 1.0f}}));
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, pressedAt);
    // Frees the voice of step 0, so that step 1's voice takes slot 0. The single frame this
    // renders must not shift the step grid: step 1 is still due exactly 6000 frames after the
    // start.
    SilenceEngine();
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(3, 0), 1.0f}}));
    // At 120 BPM a beat lasts 0.5 s, or 24000 frames at 48 kHz, and a step is a quarter of that.
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, pressedAt + 6000);  // 120 BPM
}

// Moving from step 3 to 4 repaints the column being left first, then the one being entered, each
// from the top line down. The key at step 9 belongs to neither, and the lamp stays dark, so
// neither appears.
TEST_F(StepPlayback, AdvanceRepaintsThePunchedKeysOfBothColumnsThenPaints) {
    Punch(0, 3);
    Punch(5, 3);
    Punch(2, 4);
    Punch(4, 9);
    ASSERT_TRUE(PlayUntilStep(sequencer, window_, 3));
    ASSERT_TRUE(transport.beatLampKnown);
    ASSERT_FALSE(transport.beatLampLit);  // already dark
    headless::ClearWindowRecords(window_);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{KeyRect(0, 3), KeyRect(5, 3), KeyRect(2, 4)}));
    EXPECT_EQ(headless::PaintNowCount(window_), 1);
}

// Calls the redraw helpers directly, with no timeline running. Rectangles come line by line and,
// within a line, by step, which is why (0, 3) precedes (2, 0) in the full redraw.
TEST_F(StepPlayback, RedrawsTouchOnlyPunchedKeysOfTheirSelection) {
    Punch(0, 3);
    Punch(5, 3);
    Punch(2, 0);
    Punch(2, 15);
    Punch(3, 0);

    RedrawStepColumn(transport, window_, 3);
    EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{KeyRect(0, 3), KeyRect(5, 3)}));
    headless::ClearWindowRecords(window_);

    RedrawLineKeys(transport, window_, 2);
    EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{KeyRect(2, 0), KeyRect(2, 15)}));
    headless::ClearWindowRecords(window_);

    RedrawPunchedKeys(transport, window_);
    EXPECT_EQ(headless::InvalidatedRects(window_),
              (std::vector<PixelRect>{KeyRect(0, 3), KeyRect(2, 0), KeyRect(2, 15), KeyRect(3, 0), KeyRect(5, 3)}));
    headless::ClearWindowRecords(window_);

    // One past the last step and one past the last line: both are accepted and select no keys.
    RedrawStepColumn(transport, window_, 16);
    RedrawLineKeys(transport, window_, 6);
    EXPECT_TRUE(headless::InvalidatedRects(window_).empty());
    EXPECT_EQ(headless::PaintNowCount(window_), 0);
}

// The lamp is lit when the transport runs and either pattern view is on or the step is 0; stopped,
// it is dark in both views.
TEST_F(StepPlayback, BeatLampLightsOnStepZeroWhileRunning) {
    const struct {
        bool running, patternView;
        uint64_t step;
        bool lit;
    } cases[] = {
        {true, false, 0, true},  {true, false, 1, false}, {true, false, 15, false}, {true, true, 0, true},
        {true, true, 7, true},   {false, false, 0, false}, {false, true, 0, false},  {false, true, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.running << c.patternView << " step " << c.step);
        // A new transport has no known lamp state, so the first update repaints even when the lamp
        // turns out dark. Reusing one would hide that.
        Transport fresh;
        headless::ClearWindowRecords(window_);
        fresh.running = c.running;
        fresh.patternView = c.patternView;
        fresh.currentStep = c.step;
        UpdateBeatLamp(fresh, window_);
        EXPECT_EQ(fresh.beatLampLit, c.lit);
        EXPECT_TRUE(fresh.beatLampKnown);
        EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{LampRect()})) << "first drawing";
    }
}

TEST_F(StepPlayback, BeatLampRepaintsOnlyWhenItChanges) {
    transport.running = true;
    transport.currentStep = 0;
    UpdateBeatLamp(transport, window_);
    UpdateBeatLamp(transport, window_);
    // The second update finds the lamp known and unchanged, and adds nothing.
    EXPECT_EQ(headless::InvalidatedRects(window_).size(), 1u);

    transport.sequenceLength = 3;
    StartPlaying(sequencer, window_);
    ASSERT_TRUE(PlayNextStep(sequencer, window_));  // step 0: the lamp stays lit
    const std::vector<PixelRect> started = headless::InvalidatedRects(window_);
    // The one rectangle is from the first update above; starting and showing step 0 keep the lamp
    // lit and so add no other.
    EXPECT_EQ(std::count(started.begin(), started.end(), LampRect()), 1);
    headless::ClearWindowRecords(window_);
    std::vector<bool> lit;
    // With length 3 the steps shown are 1, 2, 0, 1, 2, 0. No key is punched, so every rectangle
    // recorded here is the lamp's.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(PlayNextStep(sequencer, window_));
        lit.push_back(transport.beatLampLit);
    }
    EXPECT_EQ(lit, (std::vector<bool>{false, false, true, false, false, true}));
    // Dark at step 1, lit at 0, dark at 1, lit at 0: four changes, four repaints.
    EXPECT_EQ(headless::InvalidatedRects(window_), std::vector<PixelRect>(4, LampRect()));

    transport.running = false;  // stopping darkens it
    UpdateBeatLamp(transport, window_);
    EXPECT_FALSE(transport.beatLampLit);
    // The four repaints from the loop plus the one for going dark.
    EXPECT_EQ(headless::InvalidatedRects(window_).size(), 5u);
}

}  // namespace
}  // namespace quillmark
