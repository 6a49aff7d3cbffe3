// One step: the counter, what sounds, and which lamps are repainted.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "tests/support/EngineProbe.h"

namespace quillmark {
namespace {

using platform::PixelRect;
using platform::PixelSize;
namespace headless = platform::headless;

using testing::Trigger;


// Pattern, switches, faders, transport and engine are globals shared by the whole test program, so
// the fixture resets them both before and after each test. Tests set these globals directly, call
// the playback functions, and then read back the engine's voices and the rectangles the headless
// window recorded.
class StepPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPanelState();
        ResetSequencerState();
        headless::ResetHeadlessWindows();
        window_ = headless::CreateHeadlessWindow(PixelSize{1618, 1040});
        savedSamples_ = LineSampleTable;
        const int32_t base = TestSamples();
        for (int line = 0; line < kPatternLines; ++line) {
            LineSampleTable[static_cast<std::size_t>(line)] = {base + 2 * line, base + 2 * line + 1};
        }
        // Comes last so that every test starts unmuted with no voice sounding; Triggers lists
        // whatever is active, leftovers included.
        SilenceEngine();
    }
    void TearDown() override {
        SilenceEngine();
        // The table is a global too, so the program's own samples go back for the tests that
        // follow.
        LineSampleTable = savedSamples_;
        ResetSequencerState();
        ResetPanelState();
        headless::ResetHeadlessWindows();
    }

    // Twelve short samples added to the engine once for the whole program.
    static int32_t TestSamples() {
        // Adding samples appends to the global engine, so the static keeps this to one call and
        // the indexes stay the same for every test in the program.
        static const int32_t base = testing::AddConstantSamples(12, 4800, 0.25f);
        return base;
    }

    static void SilenceEngine() { testing::SilenceEngine(); }

    // The voices started since the engine was silenced, in the order they were claimed.
    static std::vector<Trigger> Triggers() { return testing::SoundingVoices(); }

    static int32_t Sample(int line, int side) { return LineSampleTable[static_cast<std::size_t>(line)][static_cast<std::size_t>(side)]; }

    static void SetSwitch(const char* name, bool on) { toggleBits.set(static_cast<std::size_t>(FindElementRow(name)), on); }
    // The offset runs from 0, silent, to 650, full volume; the expected gain is offset / 650, so
    // 325 gives 0.5.
    static void SetFader(int line, int32_t offset) {
        sliderOffsets[static_cast<std::size_t>(LineControls(line).slider)] = offset;
    }
    static void Punch(int line, int step) { livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] = true; }

    PixelRect KeyRect(int line, int step) const {
        return GrowRect(ElementClientRect(window_, 3 + 16 * line + step, 0), 2);
    }
    PixelRect LampRect() const { return GrowRect(ElementClientRect(window_, FindBeatLampRow(), 0), 2); }

    platform::WindowHandle window_ = nullptr;
    LineSamples savedSamples_{};
};

// The counter moves before it is read, so a pattern of 5 starting at 0 gives 1, 2, 3, 4 and then
// 0; the length itself is never a step.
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
        sequenceLength = c.length;
        currentStep = 0;
        running = true;
        std::vector<uint64_t> seen;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            AdvanceStep(window_);
            seen.push_back(currentStep);
        }
        EXPECT_EQ(seen, c.steps);
    }
}

// The hole at step 1, the switch and the full fader would make a sound if the counter moved, so
// the empty results show that a stopped transport skips the sound, the repaint and the paint.
TEST_F(StepPlayback, AStepWhileStoppedChangesNothing) {
    Punch(0, 1);
    SetSwitch("sw_001", true);
    SetFader(0, 650);
    currentStep = 0;
    AdvanceStep(window_);
    EXPECT_EQ(currentStep, 0u);
    EXPECT_TRUE(Triggers().empty());
    EXPECT_TRUE(headless::InvalidatedRects(window_).empty());
    EXPECT_EQ(headless::PaintNowCount(window_), 0);
}

// Gains are compared exactly, and 65 / 650 as a float equals 0.1f. The expected lists are
// functions because the sample indexes are known only once SetUp has filled the table.
TEST_F(StepPlayback, BothInstrumentsOfALineSoundAtTheLineVolume) {
    const struct {
        bool a, b;
        int32_t offset;
        std::vector<Trigger> (*expected)();
    } cases[] = {
        {true, true, 325, [] { return std::vector<Trigger>{{Sample(2, 0), 0.5f}, {Sample(2, 1), 0.5f}}; }},
        {true, false, 650, [] { return std::vector<Trigger>{{Sample(2, 0), 1.0f}}; }},
        {false, true, 65, [] { return std::vector<Trigger>{{Sample(2, 1), 0.1f}}; }},
        {false, false, 650, [] { return std::vector<Trigger>{}; }},
        {true, true, 0, [] { return std::vector<Trigger>{}; }},  // a fader at the bottom is silent
    };
    Punch(2, 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << c.b << " " << c.offset);
        // Voices from the previous case would otherwise still be active and be counted again here.
        SilenceEngine();
        SetSwitch("sw_003", c.a);
        SetSwitch("sw_024", c.b);
        SetFader(2, c.offset);
        TriggerStep(7);
        EXPECT_EQ(Triggers(), c.expected());
    }
}

TEST_F(StepPlayback, EveryLineSoundsItsOwnInstruments) {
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
    TriggerStep(4);
    EXPECT_EQ(Triggers(), expected);
}

// Everything that could silence a line is opened first: all holes punched, all faders up, all
// switches on. Only the step check or pattern view can then keep it quiet. Step 16 is the first
// past the grid, and UINT64_MAX would become -1 if it were narrowed to a signed index.
TEST_F(StepPlayback, StepsBeyondTheGridAndPatternViewSoundNothing) {
    for (int line = 0; line < kPatternLines; ++line) {
        for (int step = 0; step < kPatternSteps; ++step) Punch(line, step);
        SetFader(line, 650);
    }
    toggleBits.set();
    TriggerStep(16);
    TriggerStep(UINT64_MAX);
    EXPECT_TRUE(Triggers().empty());
    patternView = true;  // with the mixer left unmuted: the step itself stays silent
    TriggerStep(3);
    EXPECT_TRUE(Triggers().empty());
}

TEST_F(StepPlayback, PatternViewAdvancesTheCounterSilentlyWithoutRepaintingKeys) {
    Punch(1, 1);
    Punch(1, 2);
    SetSwitch("sw_002", true);
    SetFader(1, 650);
    running = true;
    patternView = true;
    currentStep = 0;
    // The first drawing of the lamp always asks for a repaint, so it is done here and its record
    // cleared before the steps are counted.
    UpdateBeatLamp(window_);
    headless::ClearWindowRecords(window_);
    AdvanceStep(window_);
    AdvanceStep(window_);
    EXPECT_EQ(currentStep, 2u);
    EXPECT_TRUE(Triggers().empty());
    EXPECT_TRUE(beatLampLit);
    EXPECT_TRUE(headless::InvalidatedRects(window_).empty()) << "the steady lamp and lit keys need no repaint";
    // Each step still paints once, even with nothing invalidated.
    EXPECT_EQ(headless::PaintNowCount(window_), 2);

    patternView = false;  // switching it off lets the next step sound
    AdvanceStep(window_);
    EXPECT_EQ(Triggers().size(), 0u) << "step 3 has no hole";
    // Going back to 0 makes the next advance land on step 1, which has a hole.
    currentStep = 0;
    AdvanceStep(window_);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(1, 0), 1.0f}}));
}

// AdvanceStep moves the counter before it sounds anything, so a start from 0 has to trigger step 0
// itself; otherwise that step would first be heard after a full round.
TEST_F(StepPlayback, AStartSoundsStepZeroAndTheFirstMessageStepOne) {
    Punch(0, 0);
    Punch(3, 1);
    SetSwitch("sw_001", true);
    SetSwitch("sw_004", true);
    SetFader(0, 650);
    SetFader(3, 650);
    running = true;  // as the run switch starts the transport
    currentStep = 0;
    TriggerStep(0);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(0, 0), 1.0f}}));
    SilenceEngine();
    AdvanceStep(window_);
    EXPECT_EQ(currentStep, 1u);
    EXPECT_EQ(Triggers(), (std::vector<Trigger>{{Sample(3, 0), 1.0f}}));
}

TEST_F(StepPlayback, AdvanceRepaintsThePunchedKeysOfBothColumnsThenPaints) {
    Punch(0, 3);
    Punch(5, 3);
    Punch(2, 4);
    Punch(4, 9);
    running = true;
    currentStep = 3;
    beatLampKnown = true;  // already dark
    AdvanceStep(window_);
    EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{KeyRect(0, 3), KeyRect(5, 3), KeyRect(2, 4)}));
    EXPECT_EQ(headless::PaintNowCount(window_), 1);
}

// The order of the rectangles counts too: a column goes by line, a line by step, and the full
// redraw line by line. These functions only invalidate; none of them paints.
TEST_F(StepPlayback, RedrawsTouchOnlyPunchedKeysOfTheirSelection) {
    Punch(0, 3);
    Punch(5, 3);
    Punch(2, 0);
    Punch(2, 15);
    Punch(3, 0);

    RedrawStepColumn(window_, 3);
    EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{KeyRect(0, 3), KeyRect(5, 3)}));
    headless::ClearWindowRecords(window_);

    RedrawLineKeys(window_, 2);
    EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{KeyRect(2, 0), KeyRect(2, 15)}));
    headless::ClearWindowRecords(window_);

    RedrawPunchedKeys(window_);
    EXPECT_EQ(headless::InvalidatedRects(window_),
              (std::vector<PixelRect>{KeyRect(0, 3), KeyRect(2, 0), KeyRect(2, 15), KeyRect(3, 0), KeyRect(5, 3)}));
    headless::ClearWindowRecords(window_);

    RedrawStepColumn(window_, 16);
    RedrawLineKeys(window_, 6);
    EXPECT_TRUE(headless::InvalidatedRects(window_).empty());
    EXPECT_EQ(headless::PaintNowCount(window_), 0);
}

// The lamp is lit when the transport runs and either pattern view is on or the step is 0. Step 7
// is therefore lit in pattern view, while a stopped transport is dark in every case.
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
        // The reset forgets what the lamp last showed, so even a case that ends dark must draw it
        // once.
        ResetSequencerState();
        headless::ClearWindowRecords(window_);
        running = c.running;
        patternView = c.patternView;
        currentStep = c.step;
        UpdateBeatLamp(window_);
        EXPECT_EQ(beatLampLit, c.lit);
        EXPECT_TRUE(beatLampKnown);
        EXPECT_EQ(headless::InvalidatedRects(window_), (std::vector<PixelRect>{LampRect()})) << "first drawing";
    }
}

// The second update finds the same state and adds no rectangle. With a length of 3 the counter
// then runs 1, 2, 0, 1, 2, 0, and moving from 1 to 2 leaves the lamp dark without a repaint. No
// key is punched, so every recorded rectangle is the lamp's.
TEST_F(StepPlayback, BeatLampRepaintsOnlyWhenItChanges) {
    running = true;
    currentStep = 0;
    UpdateBeatLamp(window_);
    UpdateBeatLamp(window_);
    EXPECT_EQ(headless::InvalidatedRects(window_).size(), 1u);

    sequenceLength = 3;
    headless::ClearWindowRecords(window_);
    std::vector<bool> lit;
    for (int i = 0; i < 6; ++i) {
        AdvanceStep(window_);
        lit.push_back(beatLampLit);
    }
    EXPECT_EQ(lit, (std::vector<bool>{false, false, true, false, false, true}));
    // Dark at step 1, lit at 0, dark at 1, lit at 0: four changes, four repaints.
    EXPECT_EQ(headless::InvalidatedRects(window_), std::vector<PixelRect>(4, LampRect()));

    running = false;  // stopping darkens it
    UpdateBeatLamp(window_);
    EXPECT_FALSE(beatLampLit);
    // The records were not cleared after the six steps, so this is their four repaints plus the
    // one for stopping.
    EXPECT_EQ(headless::InvalidatedRects(window_).size(), 5u);
}

}  // namespace
}  // namespace quillmark
