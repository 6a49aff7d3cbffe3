/*
 * Checks both directions of moving settings between a punch card and the machine: capturing the
 * panel, sequencer and effects state into card settings, and applying a card back to them. Each
 * test gets a freshly started machine on a headless window, changes it through the panel, the
 * engine or a card, then reads the result from the same shared state. The window's record of
 * invalidated rectangles and immediate paints shows what an apply made visible. Two index orders
 * meet here, switch order for the enabled flags and instrument number for the effect sends, and
 * several tests use uneven values to keep them apart. The last test renders frames to see when a
 * new tempo reaches a running sequence.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "audio/SoundPart.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/TopBarLayout.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/PanelState.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/Playhead.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Tempo.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;

// The card's switch order, written out here rather than derived, so a mix-up of the two
// instrument orders in the code cannot hide in the test.
constexpr std::array<const char*, 12> kSwitchOrderNames = {
    "sw_001", "sw_002", "sw_003", "sw_004", "sw_005", "sw_006",
    "sw_028", "sw_026", "sw_024", "sw_022", "sw_020", "sw_017",
};
// Indexed by line, so entry n is the fader whose volume is `lineVolumes[n]`.
constexpr std::array<const char*, 6> kSliderNames = {"slider_001", "slider_002", "slider_003",
                                                     "slider_004", "slider_005", "slider_006"};

// A machine just started, with a window at the scale of a 1920 x 1080 screen.
class CardSettingsTransferTest : public ::testing::Test {
protected:
    // Old window records go first, so the paint counts start from nothing. `SyncFromEngine` comes
    // last because the Effects view has to pick up both the preset and the reverb switched off in
    // the engine.
    CardSettingsTransferTest() {
        headless::ResetHeadlessWindows();
        window = headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
        SelectPreset(effects, 0);
        engine.SetReverbEnabled(false);
        SyncFromEngine(effects);
    }

    // A layout row doubles as the bit index of its switch, so the lookup goes from name to row to
    // bit.
    bool SwitchBit(const char* name) const {
        return panel.toggleBits.test(static_cast<std::size_t>(FindElementRow(name)));
    }
    // Returns a reference, so a test can both read a fader and place it by assignment.
    int32_t& Offset(const char* slider) {
        return panel.sliderOffsets[static_cast<std::size_t>(FindElementRow(slider))];
    }

    // A card whose every value survives the panel's resolution (fader steps of 1/650).
    static PunchCard CardWithSettings() {
        // Both flags matter: a card is applied when it is present and has settings, and the tests
        // clear one or the other to turn this card into one that must be ignored.
        PunchCard card;
        card.present = true;
        CardSettings& s = card.settings;
        s.hasSettings = true;
        s.lineVolumes = {0.0f, 0.5f, 1.0f, 0.2f, 0.1f, 0.8f};
        s.masterVolume = 0.5f;
        s.tempoNormalized = 0.6f;
        s.instrumentEnabled = {true, false, false, true, false, false, true, true, false, false, false, true};
        s.sequenceLength = 12;
        s.effectEnabled = true;
        s.effectPreset = 2;
        // In instrument number order, with twelve different values so that any two sends swapped
        // would show.
        s.effectSends = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.10f, 0.11f, 0.12f};
        s.effectReturn = 0.1f;
        s.effectRoomSize = 0.3f;
        s.effectDamping = 0.7f;
        s.effectWidth = 0.5f;
        s.effectPreDelayMs = 74.0f;
        return card;
    }

    // A fresh sound and sequencer for every test; the Effects controller is bound to the engine.
    SoundPart sound;
    // Members are built in declaration order, and the sequencer takes `sound` by reference, so
    // `sound` has to stay declared before it. The references below bind into these two in turn.
    SequencerPart sequencer{sound};
    AudioEngine& engine = sound.audioEngine;
    EffectsWindow& effects = sound.effectsWindow;
    PanelState& panel = sequencer.panel;
    Transport& transport = sequencer.transport;
    platform::WindowHandle window = nullptr;
};

TEST_F(CardSettingsTransferTest, CaptureRightAfterStartGivesTheCardDefaults) {
    CardSettings expected;
    expected.hasSettings = true;  // the defaults of a card are the start state with preset 0
    EXPECT_EQ(CaptureCardSettings(sequencer), expected);
}

TEST_F(CardSettingsTransferTest, CaptureKeepsSwitchOrderAndInstrumentNumberOrderApart) {
    panel.toggleBits.set(static_cast<std::size_t>(FindElementRow("sw_028")));  // line 0, second instrument
    panel.toggleBits.set(static_cast<std::size_t>(FindElementRow("sw_003")));  // line 2, first instrument
    engine.SetSend(1, 0.5f);    // instrument 1: line 0, second instrument
    engine.SetSend(10, 0.25f);  // instrument 10: line 5, first instrument
    Offset("slider_004") = 325;
    // Choosing the preset writes its parameters to the engine, which is where the return of 0.38
    // and the pre-delay of 32 ms expected below come from.
    SelectPreset(effects, 3);

    const CardSettings s = CaptureCardSettings(sequencer);
    EXPECT_EQ(s.instrumentEnabled,
              (std::array<bool, 12>{false, false, true, false, false, false, true, false, false, false, false, false}));
    EXPECT_EQ(s.effectSends, (std::array<float, 12>{0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0.25f, 0}));
    EXPECT_EQ(s.lineVolumes, (std::array<float, 6>{0, 0, 0, 0.5f, 0, 0}));
    EXPECT_EQ(s.effectPreset, 3);
    EXPECT_FLOAT_EQ(s.effectReturn, 0.38f);
    EXPECT_FLOAT_EQ(s.effectPreDelayMs, 32.0f);
}

TEST_F(CardSettingsTransferTest, CardsWithoutSettingsChangeNothing) {
    PunchCard emptySlot;  // not present
    PunchCard oldFormat = CardWithSettings();
    oldFormat.settings.hasSettings = false;  // read from a version 1 or 2 file
    PunchCard typedOnly = CardWithSettings();
    typedOnly.present = false;
    // The three cards go to the same machine one after another, so a change left by one would also
    // fail the rounds after it.
    for (const PunchCard* card : {&emptySlot, &oldFormat, &typedOnly}) {
        ApplyCardSettings(sequencer, window, *card);
        CardSettings start;
        start.hasSettings = true;
        EXPECT_EQ(CaptureCardSettings(sequencer), start);
        EXPECT_EQ(panel.tempoBpm, 120.0);
        // An ignored card must cost no repaint either: no rectangle marked and no immediate paint.
        EXPECT_TRUE(headless::InvalidatedRects(window).empty());
        EXPECT_EQ(headless::PaintNowCount(window), 0);
    }
}

TEST_F(CardSettingsTransferTest, ApplySetsThePanelAndTheEngineFromTheCard) {
    const PunchCard card = CardWithSettings();
    ApplyCardSettings(sequencer, window, card);
    const CardSettings& s = card.settings;

    // Volume times the 650 pixels of fader travel: 0.2 gives 130, 0.1 gives 65 and 0.8 gives 520.
    const std::array<int32_t, 6> offsets = {0, 325, 650, 130, 65, 520};
    for (std::size_t line = 0; line < 6; ++line) EXPECT_EQ(Offset(kSliderNames[line]), offsets[line]) << line;
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(SwitchBit(kSwitchOrderNames[i]), s.instrumentEnabled[i]) << i;
    EXPECT_EQ(panel.volumeKnob.value, 0.5);
    // The knob holds the card's float widened to double, which is not the double 0.6, so the
    // expectation is widened the same way.
    EXPECT_EQ(panel.tempoKnob.value, static_cast<double>(0.6f));
    EXPECT_EQ(panel.tempoKnob.dragStartValue, panel.tempoKnob.value);
    // The tempo runs from 40 BPM up by 200 over the knob's travel: 40 + 0.6 x 200 = 160. The
    // tolerance takes up the rounding of 0.6f.
    EXPECT_NEAR(panel.tempoBpm, 160.0, 1e-4);
    EXPECT_EQ(transport.sequenceLength, 12u);

    for (uint32_t k = 0; k < 12; ++k) EXPECT_EQ(engine.GetSend(k), s.effectSends[k]) << k;
    // Since choosing a preset writes parameters of its own, these values hold only if they reach
    // the engine after preset 2 is chosen.
    EXPECT_EQ(engine.GetReturn(), 0.1f);      // the card's own values, not the preset's
    EXPECT_EQ(engine.GetRoomSize(), 0.3f);
    EXPECT_EQ(engine.GetDamping(), 0.7f);
    EXPECT_EQ(engine.GetWidth(), 0.5f);
    EXPECT_EQ(engine.GetPreDelay(), 74.0f);
    EXPECT_TRUE(engine.IsReverbEnabled());
    EXPECT_EQ(CurrentPreset(effects), 2);

    EXPECT_TRUE(effects.view.reverbEnabled);
    // Positions are hundredths of each range. The pre-delay's range ends at 200 ms, so 74 ms
    // stands at 37.
    EXPECT_EQ(effects.view.parameterPositions, (std::array<int32_t, 5>{10, 30, 70, 50, 37}));
    EXPECT_EQ(effects.view.sendPositions, (std::array<int32_t, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(effects.view.text->parameterCaptions[1], u"Hall Size");

    EXPECT_FALSE(headless::InvalidatedRects(window).empty());
    EXPECT_EQ(headless::PaintNowCount(window), 1);

    // What was applied is what a save right after it would store.
    EXPECT_EQ(CaptureCardSettings(sequencer), s);
}

TEST_F(CardSettingsTransferTest, ApplyingTheSameCardAgainRepaintsOnlyTheTempoReadoutAndTheKnobs) {
    const PunchCard card = CardWithSettings();
    ApplyCardSettings(sequencer, window, card);
    // Drops the records of the first apply, so the rectangles compared below come from the second
    // alone.
    headless::ClearWindowRecords(window);
    ApplyCardSettings(sequencer, window, card);

    std::vector<platform::PixelRect> expected{GrowRect(TopBarLayout(platform::ClientSize(window).width).tempo, 2)};
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (IsKnob(row)) expected.push_back(GrowRect(ElementClientRect(window, row, 0), 2));
    }
    // Guards the list itself: the tempo readout and two knobs. The comparison after it is of
    // vectors, so the order of the rectangles counts too.
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(headless::InvalidatedRects(window), expected);
}

TEST_F(CardSettingsTransferTest, FaderMoveRepaintsBothHandlePositions) {
    PunchCard card = CardWithSettings();
    card.settings.lineVolumes = {0.5f, 0, 0, 0, 0, 0};
    // Switches off and 16 steps are the start state, which leaves the first fader as the one that
    // moves.
    card.settings.instrumentEnabled = {};
    card.settings.sequenceLength = 16;
    ApplyCardSettings(sequencer, window, card);

    const int row = FindElementRow("slider_001");
    const platform::PixelRect before = ElementClientRect(window, row, 0);
    const platform::PixelRect after = ElementClientRect(window, row, 325);
    // The handle moves vertically, so one rectangle from the higher top to the lower bottom covers
    // the old and the new place, with 2 pixels to spare around it.
    const platform::PixelRect expected = GrowRect({before.left, std::min(before.top, after.top), after.right,
                                                   std::max(before.bottom, after.bottom)}, 2);
    const auto rects = headless::InvalidatedRects(window);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.front(), expected);  // faders come first
}

TEST_F(CardSettingsTransferTest, AShorterLengthRestartsACounterBeyondIt) {
    const struct { uint64_t length; uint64_t stepBefore; uint64_t stepAfter; } cases[] = {
        {5, 9, 0}, {5, 5, 0}, {5, 4, 4}, {12, 9, 9}, {16, 15, 15},
        {0, 15, 15},  // a card built in memory with no legal length plays 16 steps
    };
    for (const auto& c : cases) {
        // The cases share one machine, so length and step are put back before each. With length 5
        // the legal steps are 0 to 4: step 5 already restarts at 0, while step 4 stays.
        transport.sequenceLength = 16;
        transport.currentStep = c.stepBefore;
        PunchCard card = CardWithSettings();
        card.settings.sequenceLength = c.length;
        ApplyCardSettings(sequencer, window, card);
        EXPECT_EQ(transport.currentStep, c.stepAfter) << c.length << " from step " << c.stepBefore;
        EXPECT_EQ(transport.sequenceLength, c.length == 0 ? 16u : c.length);
    }
}

TEST_F(CardSettingsTransferTest, ValuesOutsideTheirRangesAreClamped) {
    PunchCard card = CardWithSettings();
    card.settings.lineVolumes = {1.5f, -1.0f, 0, 0, 0, 0};
    card.settings.masterVolume = 3.0f;
    card.settings.tempoNormalized = -1.0f;
    card.settings.effectPreset = 12;
    card.settings.effectPreDelayMs = 999.0f;
    // Each value stops at the nearest end of its range: tempo -1 counts as 0 and gives 40 BPM,
    // preset 12 becomes 3 and 999 ms becomes 200.
    ApplyCardSettings(sequencer, window, card);
    EXPECT_EQ(Offset("slider_001"), 650);
    EXPECT_EQ(Offset("slider_002"), 0);
    EXPECT_EQ(panel.volumeKnob.value, 1.0);
    EXPECT_EQ(panel.tempoBpm, 40.0);
    EXPECT_EQ(CurrentPreset(effects), 3);
    EXPECT_EQ(engine.GetPreDelay(), 200.0f);
}

TEST_F(CardSettingsTransferTest, FaderOffsetsRoundToTheNearestPixel) {
    // The pairs sit around the rounding points: 0.25 x 650 = 162.5 goes up to 163, 0.0007 x 650 =
    // 0.455 down to 0, and 0.0008 x 650 = 0.52 up to 1. Volumes outside 0 to 1 stop at the ends.
    const std::pair<float, int32_t> cases[] = {{0.0f, 0}, {1.0f, 650}, {0.25f, 163}, {0.5f, 325},
                                               {0.0007f, 0}, {0.0008f, 1}, {2.0f, 650}, {-0.5f, 0}};
    for (auto [volume, offset] : cases) EXPECT_EQ(FaderOffsetForVolume(volume), offset) << volume;
}

// The frame each step of the run sounds on, read from the events the timeline tells.
std::vector<uint64_t> StepFrames(AudioEngine& engine, uint64_t frames) {
    testing::RenderFrames(engine, frames);
    std::vector<uint64_t> played;
    TimelineEvent event;
    while (engine.PopTimelineEvent(event)) {
        // Events of other kinds are taken off the queue as well and dropped, so a caller cannot
        // look for them afterwards.
        if (event.kind == TimelineEvent::Kind::step) played.push_back(event.frame);
    }
    return played;
}

TEST_F(CardSettingsTransferTest, ClockFollowsTheCardUnlessTheMidiClockLeads) {
    // Under the MIDI clock a running machine steps on its bytes only: the card's tempo
    // starts no grid of its own.
    transport.source = StepSource::midiClock;
    StartPlaying(sequencer, window);
    ApplyCardSettings(sequencer, window, CardWithSettings());
    EXPECT_TRUE(StepFrames(engine, 48000).empty());
    StopPlaying(sequencer, window);

    // On the internal clock, in a run under way (step 0 played), the step already due keeps
    // the old tempo; those after it come at the card's.
    transport.source = StepSource::internalTempo;
    // The first half left the card's 160 BPM on the panel, so the old tempo has to be set again
    // before the run starts.
    SetTempoBpm(sequencer, window, 120.0);
    StartPlaying(sequencer, window);
    // Read before anything of this run is rendered, so it is the frame of step 0; the single frame
    // rendered next plays that step.
    const uint64_t start = engine.RenderedFrameCount();
    testing::RenderFrames(engine, 1);
    ApplyCardSettings(sequencer, window, CardWithSettings());
    // With equal tempos the checks below could not tell the old grid from the new.
    ASSERT_NE(panel.tempoBpm, 120.0);
    const std::vector<uint64_t> frames = StepFrames(engine, 48000);
    ASSERT_GE(frames.size(), 3u);
    // The list opens with step 1, still 6000 frames after step 0 as 120 BPM has it. At 160 BPM the
    // steps after it come about 4500 frames apart.
    EXPECT_EQ(frames[0], start + 6000);
    const double card = FramesPerStep(panel.tempoBpm, kOutputRate);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // Each expected frame is rounded from the whole distance to step 1, not added up from
        // rounded step lengths, so rounding errors do not pile up along the run.
        EXPECT_EQ(frames[i], frames[0] + static_cast<uint64_t>(std::floor(static_cast<double>(i) * card + 0.5))) << i;
    }
    StopPlaying(sequencer, window);
}

}  // namespace
}  // namespace quillmark
