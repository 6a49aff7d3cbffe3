// MIDI learn: the learn states and their status texts, the mapping rules, and what a mapped
// controller does to each kind of control.

#include "midi/MidiLearn.h"

#include "sequencer/AppMessages.h"
#include "sequencer/ControlGlide.h"
#include "tests/midi/MidiFixture.h"
#include "tests/support/TimelineDriver.h"

namespace quillmark::midi_test {
namespace {

using Learning = MidiTest;
using MappedControls = MidiTest;
using StatusLine = MidiTest;

// Ticks timer 4 until it stops on its own; how many it took.
int GlideToRest(SequencerPart& sequencer, WindowHandle window) {
    int ticks = 0;
    // The tick stops the timer itself when nothing is left to move. The limit of 1000 ends the
    // loop for a glide that does not come to rest, and 0 is returned if no glide was running.
    while (headless::TimerPeriod(window, kControlGlideTimerId).has_value() && ticks < 1000) {
        ControlGlideTick(sequencer, window);
        ++ticks;
    }
    return ticks;
}

TEST_F(Learning, LearnClickControlChangeBindsTheClickedControlWithoutMovingIt) {
    const Point knob = Centre("rotary_002");
    EXPECT_FALSE(LearnClick(midi(), window_, knob.x, knob.y)) << "not armed: the press goes on to the panel";

    OnLearnPressed(midi());
    EXPECT_EQ(Status(), "Learn: click a control on the instrument");
    // A beat lamp cannot be learnt. The click is still used up, so it does not reach the panel,
    // and learn stays armed for another try.
    const Point lamp = Centre(FindBeatLampRow());
    EXPECT_TRUE(LearnClick(midi(), window_, lamp.x, lamp.y));
    EXPECT_EQ(Status(), "Learn: click a rotary, slider or button");
    EXPECT_TRUE(midi().learnState.learnArmed) << "still armed after a miss";

    EXPECT_TRUE(LearnClick(midi(), window_, knob.x, knob.y));
    EXPECT_EQ(Status(), "Move a MIDI control for: rotary_002");
    EXPECT_FALSE(midi().learnState.learnArmed);
    EXPECT_TRUE(midi().learnState.learnWaiting);

    const double before = panel.tempoKnob.value;
    // Channels count from 0 in the code and from 1 in the status text: channel 2 in the mapping is
    // shown as CH 3.
    ControlChange(2, 21, 100);
    EXPECT_EQ(Status(), "Mapped rotary_002 to CC 21 / CH 3");
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_002", 2, 21}}));
    // The value that made the binding is remembered, though it does not move the knob, so the next
    // message has something to be compared with.
    EXPECT_EQ(midi().lastControllerValue[2][21], 100);
    EXPECT_EQ(panel.tempoKnob.value, before);
    // No glide timer either: the knob must not set off towards 100 a moment later.
    EXPECT_FALSE(headless::TimerPeriod(window_, kControlGlideTimerId).has_value());
    EXPECT_FALSE(midi().learnState.learnWaiting);
    EXPECT_TRUE(midi().learnState.learnTarget.empty());
}

TEST_F(Learning, EveryKindOfControlIsLearnableWhereItIsDrawn) {
    for (const char* name : {"rotary_001", "rotary_002", "sw_007", "sw_008", "sw_009", "sw_018", "sw_029", "pw_001",
                             "bottone_017"}) {
        const Point p = Centre(name);
        EXPECT_EQ(LearnHitTest(panel, window_, p.x, p.y), Row(name)) << name;
    }
    // A fader is learnt where its handle is, not where its table position was.
    const int fader = LineControls(2).slider;
    const Point resting = Centre(fader);
    // Offsets are kept by layout row. With the fader at the far end of its travel, the handle no
    // longer covers the place where it rested.
    panel.sliderOffsets[static_cast<std::size_t>(fader)] = kFaderTravel;
    const Point moved = Centre(fader);
    EXPECT_EQ(LearnHitTest(panel, window_, moved.x, moved.y), fader);
    EXPECT_NE(LearnHitTest(panel, window_, resting.x, resting.y), fader);
}

// Left and top edges belong to the element, right and bottom ones do not.
TEST_F(Learning, TheLearnHitTestTakesTheLeftAndTopEdgesOnly) {
    const int fader = LineControls(4).slider;
    // Moves the fader off its resting place, so its edges are tested where the handle is drawn.
    panel.sliderOffsets[static_cast<std::size_t>(fader)] = 200;
    for (const int row : {Row("rotary_002"), Row("rotary_001"), fader, Row("sw_007"), Row("sw_029"), Row("pw_001"),
                          KeyRow(2, 15)}) {
        SCOPED_TRACE(LayoutTable[static_cast<std::size_t>(row)].name);
        // Faders alone are drawn with an offset; the other rows are tested at their place in the
        // table.
        const int32_t extra = IsFader(row) ? panel.sliderOffsets[static_cast<std::size_t>(row)] : 0;
        const PixelRect r = ElementClientRect(window_, row, extra);
        const int32_t midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        // With a left edge at 100 and a right edge at 140, x from 100 to 139 hits and 140 does
        // not; top and bottom work the same way. Neighbours that touch therefore never both claim
        // a pixel.
        const struct {
            int32_t x, y;
            bool hits;
        } points[] = {
            {r.left, midY, true},       {r.right - 1, midY, true}, {r.right, midY, false},
            {midX, r.top, true},        {midX, r.bottom - 1, true}, {midX, r.bottom, false},
            {r.left - 1, midY, false},  {midX, r.top - 1, false},  {r.right - 1, r.bottom - 1, true},
            {r.right, r.bottom, false},
        };
        for (const auto& p : points) {
            // Compares with this row and not with "no hit", since a point just outside may lie on
            // another control.
            EXPECT_EQ(LearnHitTest(panel, window_, p.x, p.y) == row, p.hits) << p.x - r.left << ", " << p.y - r.top;
        }
    }
}

TEST_F(Learning, LearnAgainOrClearLeavesTheStateTheyName) {
    OnLearnPressed(midi());
    const Point knob = Centre("rotary_001");
    LearnClick(midi(), window_, knob.x, knob.y);
    // Pressed while waiting for a controller: the chosen target is given up and a new click is
    // needed.
    OnLearnPressed(midi());
    EXPECT_TRUE(midi().learnState.learnArmed);
    EXPECT_FALSE(midi().learnState.learnWaiting);
    EXPECT_TRUE(midi().learnState.learnTarget.empty());

    Learn("rotary_001", 0, 7);
    OnLearnPressed(midi());
    LearnClick(midi(), window_, knob.x, knob.y);
    // Clears the finished mapping and also the learn in progress, which was waiting for a
    // controller at this moment.
    OnClearMappings(midi());
    EXPECT_EQ(Status(), "All MIDI mappings cleared");
    EXPECT_TRUE(midi().midiMappings.empty());
    EXPECT_FALSE(midi().learnState.learnArmed || midi().learnState.learnWaiting);
    ControlChange(0, 7, 127);
    EXPECT_TRUE(midi().midiMappings.empty()) << "no longer waiting, so nothing is learnt";
}

TEST_F(Learning, ALearntBindingReplacesTheControlsOldOneAndMovesTheController) {
    Learn("rotary_001", 0, 7);
    Learn("rotary_002", 0, 8);
    // A control has one controller and a controller one control. Learning CC 9 removes
    // rotary_001's binding to CC 7 and adds the new one at the end, which gives the order below.
    // Then sw_007 takes CC 8, and rotary_002 is left without a binding.
    Learn("rotary_001", 0, 9);
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_002", 0, 8}, {"rotary_001", 0, 9}}));
    Learn("sw_007", 0, 8);
    EXPECT_EQ(midi().midiMappings, (std::vector<MidiMapping>{{"rotary_001", 0, 9}, {"sw_007", 0, 8}}));
}

TEST_F(MappedControls, KnobsAndFadersGlideToTheValueThroughTimerFour) {
    Learn("rotary_002", 0, 1);
    const int fader = LineControls(3).slider;
    // Entered straight into the list, under the name the layout table gives the fader's row.
    midi().midiMappings.push_back({LayoutTable[static_cast<std::size_t>(fader)].name, 0, 2});

    ControlChange(0, 1, 127);
    ControlChange(0, 2, 127);
    EXPECT_EQ(headless::TimerPeriod(window_, kControlGlideTimerId), kControlGlidePeriodMs);
    // More than one tick proves that the controls glide and do not jump. One timer moves both, so
    // a single wait brings knob and fader to rest.
    EXPECT_GT(GlideToRest(sequencer, window_), 1);
    // 127 must reach the very end of the range, exactly 1.0, and not stop just short of it.
    EXPECT_EQ(panel.tempoKnob.value, 1.0);
    EXPECT_DOUBLE_EQ(panel.tempoBpm, TempoForKnob(1.0));
    EXPECT_EQ(panel.sliderOffsets[static_cast<std::size_t>(fader)], kFaderTravel);

    ControlChange(0, 2, 0);
    GlideToRest(sequencer, window_);
    EXPECT_EQ(panel.sliderOffsets[static_cast<std::size_t>(fader)], 0);
}

TEST_F(MappedControls, AButtonControllerTogglesTheRunSwitchOncePerPress) {
    Learn("sw_007", 0, 64);
    struct Press {
        uint8_t value;
        bool running;
    };
    // A press is a step from below 64 to 64 or more. The first 127 starts the run, the repeated
    // one is no new press, and after the 0 the next 127 stops it. 63 still counts as released, so
    // the 64 after it starts the run again.
    const Press presses[] = {{127, true}, {127, true}, {0, true}, {127, false}, {63, false}, {64, true}, {0, true}};
    for (const Press& p : presses) {
        SilenceEngine();
        ControlChange(0, 64, p.value);
        EXPECT_EQ(transport.running, p.running) << int{p.value};
    }
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_TRUE(testing::PlayNextStep(sequencer, window_)) << "a start from MIDI runs the internal clock";
    EXPECT_EQ(transport.currentStep, 1u);
    StopPlaying(sequencer, window_);
}

TEST_F(MappedControls, AStartFromAControllerDoesNotSoundStepZeroAtOnce) {
    Learn("sw_007", 0, 64);
    panel.toggleBits.set(static_cast<std::size_t>(LineControls(0).switchA));
    SetFader(0, kFaderTravel);
    Punch(0, 0);
    Punch(0, 1);
    ControlChange(0, 64, 127);
    ASSERT_TRUE(transport.running);
    // The run stands at step 0 from the next period on; step 1 sounds a step's time later.
    const uint64_t pressed = sound.audioEngine.RenderedFrameCount();
    testing::RenderFrames(sound.audioEngine, kBlockFrames);
    EXPECT_TRUE(Triggers().empty());
    ASSERT_TRUE(testing::PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 1u);
    ASSERT_EQ(Triggers().size(), 1u);
    // Counted from the press: the block rendered in between is part of the 6000 frames that a step
    // lasts here, not added to them.
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, pressed + 6000);
    StopPlaying(sequencer, window_);
}

TEST_F(MappedControls, EdgeSwitchesActOnARisingValueOnly) {
    Learn("sw_008", 0, 10);
    Learn("sw_009", 0, 11);
    Learn("sw_001", 0, 12);
    Learn("bottone_017", 0, 13);
    // Traced for one controller: 127 is a press, 100 is still held, 0 is the release and the
    // second 127 is another press. Two presses bring a toggle back to where it was, while a switch
    // that acted on every message would give another result.
    for (uint8_t value : {uint8_t{127}, uint8_t{100}, uint8_t{0}, uint8_t{127}}) {
        for (uint8_t cc = 10; cc <= 13; ++cc) ControlChange(0, cc, value);
    }
    EXPECT_FALSE(transport.patternView) << "two presses";
    EXPECT_FALSE(sound.audioEngine.IsMuted());
    EXPECT_EQ(transport.sequenceLength, 5u) << "a length switch only ever selects";
    EXPECT_FALSE(Bit("sw_001"));
    EXPECT_FALSE(transport.livePattern[1][0]) << "bottone_017 is line 1, step 0: punched, then unpunched";
    // The last value was 127, so a 0 has to come first for the next 127 to count as rising.
    ControlChange(0, 13, 0);
    ControlChange(0, 13, 127);
    EXPECT_TRUE(transport.livePattern[1][0]);
    ControlChange(0, 10, 0);
    ControlChange(0, 10, 127);
    EXPECT_TRUE(transport.patternView);
    // The controller of sw_009 is not moved again, yet the engine is muted: the mute comes along
    // with the pattern view.
    EXPECT_TRUE(sound.audioEngine.IsMuted());
}

TEST_F(MappedControls, ClearSwitchesOnlyFollowTheLevelAndClearNothing) {
    Punch(0, 0);
    Punch(5, 3);
    Learn("sw_018", 1, 20);
    Learn("sw_019", 1, 21);
    // 90 is lower than 127 but still in the upper half, so the switch stays on; it goes off at 10
    // below. No edge is needed here, unlike for the switches above.
    for (uint8_t value : {uint8_t{127}, uint8_t{90}}) {
        ControlChange(1, 20, value);
        ControlChange(1, 21, value);
        EXPECT_TRUE(Bit("sw_018"));
        EXPECT_TRUE(Bit("sw_019"));
    }
    ControlChange(1, 20, 10);
    EXPECT_FALSE(Bit("sw_018"));
    EXPECT_TRUE(transport.livePattern[0][0]);
    EXPECT_TRUE(transport.livePattern[5][3]);
}

TEST_F(MappedControls, TargetsAreFoundWithoutRegardToCaseAndUnknownOnesCostNothing) {
    // The first target is written in capitals, unlike the name in the layout. The second names no
    // control, but its mapping is still used for remembering the value.
    midi().midiMappings = {{"SW_007", 0, 5}, {"no_such_thing", 0, 6}};
    ControlChange(0, 5, 127);
    EXPECT_TRUE(transport.running);
    ControlChange(0, 6, 127);
    EXPECT_EQ(midi().lastControllerValue[0][6], 127);
    // The same CC number on another channel, first released and then pressed: if channels were not
    // told apart, this would be a second press and stop the run.
    ControlChange(3, 5, 0);
    ControlChange(3, 5, 127);
    EXPECT_TRUE(transport.running) << "another channel is another controller";
    EXPECT_EQ(Status(), "Received: CC 5 Value 127 CH 4");
    EXPECT_EQ(midi().lastControllerValue[3][5], 0) << "unmapped controllers are not remembered";
    StopPlaying(sequencer, window_);
}

TEST_F(StatusLine, EveryChannelMessageShowsWhatArrivedAndNothingElseHappens) {
    struct Case {
        uint8_t status, data1, data2;
        const char* status_line;
    };
    // The cases build on each other: a message that is ignored must leave the line of the CC
    // before it. The channel is the low half of the status plus one, so 0x9F is CH 16. Pitch bend
    // is the second data byte times 128 plus the first: 64 * 128 + 0 = 8192 and 127 * 128 + 127 =
    // 16383. A note on with value 0 is shown as a note off.
    const Case cases[] = {
        {0x90, 60, 100, "Received: NOTE ON 60 Value 100 CH 1"},
        {0x9F, 60, 0, "Received: NOTE OFF 60 Value 0 CH 16"},
        {0x83, 61, 64, "Received: NOTE OFF 61 Value 64 CH 4"},
        {0xE1, 0, 64, "Received: PITCH BEND 8192 CH 2"},
        {0xE0, 127, 127, "Received: PITCH BEND 16383 CH 1"},
        {0xB0, 7, 99, "Received: CC 7 Value 99 CH 1"},
        {0xA0, 1, 2, "Received: CC 7 Value 99 CH 1"},  // aftertouch: ignored
        {0xC5, 3, 0, "Received: CC 7 Value 99 CH 1"},  // program change: ignored
        {0xFE, 0, 0, "Received: CC 7 Value 99 CH 1"},
    };
    // Copied before the messages, as no controller is mapped and nothing on the panel may move.
    const auto bits = panel.toggleBits;
    const auto offsets = panel.sliderOffsets;
    for (const Case& c : cases) {
        Message(c.status, c.data1, c.data2);
        EXPECT_EQ(Status(), c.status_line) << std::hex << int{c.status};
    }
    EXPECT_EQ(panel.toggleBits, bits);
    EXPECT_EQ(panel.sliderOffsets, offsets);
    EXPECT_FALSE(transport.running);
}

TEST_F(StatusLine, DataBytesAboveSevenBitsAreCutToSeven) {
    // Handed over already packed, since PackShortMessage would refuse such data bytes; the handler
    // has to cut them itself. 0xFF becomes 0x7F, which is 127, and 0xC0 becomes 0x40, which is 64.
    HandleMidiMessage(midi(), window_, 0xB0 | (0xFFu << 8) | (0xC0u << 16));
    EXPECT_EQ(Status(), "Received: CC 127 Value 64 CH 1");
}

}  // namespace
}  // namespace quillmark::midi_test
