// The panel's control state and the two questions every step asks of it.

#include <gtest/gtest.h>

#include "audio/Instruments.h"
#include "panel/LayoutRoles.h"
#include "sequencer/PanelState.h"

namespace quillmark {
namespace {

class PanelStateTest : public ::testing::Test {
protected:
    void SetOffset(const char* name, int32_t offset) {
        // Offsets are indexed by layout row, not by instrument line, and the name must exist for
        // the index to be valid.
        panel.sliderOffsets[static_cast<std::size_t>(FindElementRow(name))] = offset;
    }

    PanelState panel;  // made afresh for every test
};

TEST_F(PanelStateTest, StartStateHasOnlyThePowerSwitchOn) {
    for (int row = 0; row < kLayoutRowCount; ++row) {
        SCOPED_TRACE(row);
        // Compares both ways: the power switch must be on and every other row off.
        EXPECT_EQ(panel.toggleBits.test(static_cast<std::size_t>(row)), row == FindElementRow("pw_001"));
        EXPECT_EQ(panel.sliderOffsets[static_cast<std::size_t>(row)], 0);
        EXPECT_EQ(panel.controlTargets[static_cast<std::size_t>(row)], kNoControlTarget);
    }
    // The same start state seen through the queries: all faders at offset 0 make every line
    // silent.
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        EXPECT_FALSE(IsSwitchOn(panel, InstrumentLineTable[static_cast<std::size_t>(line)].switchA));
        EXPECT_FALSE(IsSwitchOn(panel, InstrumentLineTable[static_cast<std::size_t>(line)].switchB));
        EXPECT_EQ(LineVolume(panel, line), 0.0f);
    }
    EXPECT_TRUE(IsSwitchOn(panel, "pw_001"));
    EXPECT_EQ(panel.tempoKnob.value, 0.4);
    EXPECT_EQ(panel.volumeKnob.value, 1.0);
    EXPECT_FALSE(panel.tempoKnob.dragging);
    EXPECT_FALSE(panel.volumeKnob.dragging);
    // Agrees with the knob's start value, since 0.4 maps to 120 beats per minute.
    EXPECT_EQ(panel.tempoBpm, 120.0);
}

TEST_F(PanelStateTest, AFreshPanelIsAtTheStartWhateverAnotherOneWentThrough) {
    // Disturbs the first panel's bits, offsets, targets, knobs and tempo, so any state shared
    // between panels would show up in the fresh one.
    panel.toggleBits.set();
    panel.sliderOffsets.fill(650);
    panel.controlTargets.fill(0.5);
    panel.tempoKnob = {0.9, 0.1, 77, true};
    panel.volumeKnob = {0.2, 0.3, 5, true};
    panel.tempoBpm = 200.0;
    const PanelState fresh;
    // One bit in total, together with the next check, means that only pw_001 is on.
    EXPECT_EQ(fresh.toggleBits.count(), 1u);
    EXPECT_TRUE(IsSwitchOn(fresh, "pw_001"));
    EXPECT_EQ(LineVolume(fresh, 0), 0.0f);
    EXPECT_EQ(fresh.controlTargets[5], kNoControlTarget);
    EXPECT_EQ(fresh.tempoKnob.value, 0.4);
    EXPECT_EQ(fresh.tempoKnob.dragStartY, 0);
    EXPECT_FALSE(fresh.volumeKnob.dragging);
    EXPECT_EQ(fresh.tempoBpm, 120.0);
}

TEST_F(PanelStateTest, IsSwitchOnFindsTheNameWhateverItsCase) {
    panel.toggleBits.set(static_cast<std::size_t>(FindElementRow("sw_001")));
    EXPECT_TRUE(IsSwitchOn(panel, "sw_001"));
    EXPECT_TRUE(IsSwitchOn(panel, "SW_001"));
    // The second switch of the line that sw_001 belongs to; setting one must not turn on the
    // other.
    EXPECT_FALSE(IsSwitchOn(panel, "sw_028"));
    EXPECT_FALSE(IsSwitchOn(panel, "sw_999"));
    EXPECT_FALSE(IsSwitchOn(panel, ""));
}

TEST_F(PanelStateTest, LineVolumeIsTheFaderOffsetOverItsTravel) {
    // Volume is offset / 650, so 65 gives 0.1. The lines are out of sequence on purpose of
    // coverage: 3 is left unset for the check after the loop.
    const struct {
        int line;
        int32_t offset;
        float volume;
    } cases[] = {{0, 650, 1.0f}, {1, 325, 0.5f}, {2, 0, 0.0f}, {5, 65, 0.1f}};
    for (const auto& c : cases) {
        // Earlier faders stay where they were put while later ones are read, so a line reading the
        // wrong fader gives a wrong volume.
        SetOffset(InstrumentLineTable[static_cast<std::size_t>(c.line)].sliderName, c.offset);
        EXPECT_FLOAT_EQ(LineVolume(panel, c.line), c.volume) << c.line;
    }
    // Each line reads its own fader only.
    EXPECT_EQ(LineVolume(panel, 3), 0.0f);
    // Lines run from 0 to 5, so 6 and -1 lie just outside on either side and must read as silent.
    EXPECT_EQ(LineVolume(panel, 6), 0.0f);
    EXPECT_EQ(LineVolume(panel, -1), 0.0f);
}

TEST_F(PanelStateTest, LinesUseTheControlsOfTheInstrumentTable) {
    // Written out by hand rather than computed, so a changed table entry is noticed. The second
    // switches go down in steps of two from sw_028 to sw_020, but the last is sw_017, so no simple
    // formula gives them all.
    const struct {
        const char* slider;
        const char* switchA;
        const char* switchB;
    } lines[] = {{"slider_001", "sw_001", "sw_028"}, {"slider_002", "sw_002", "sw_026"},
                 {"slider_003", "sw_003", "sw_024"}, {"slider_004", "sw_004", "sw_022"},
                 {"slider_005", "sw_005", "sw_020"}, {"slider_006", "sw_006", "sw_017"}};
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        const LineControlRows& rows = LineControls(line);
        // LineControls holds row numbers, which must be the rows that a lookup by name finds.
        EXPECT_EQ(rows.slider, FindElementRow(lines[line].slider)) << line;
        EXPECT_EQ(rows.switchA, FindElementRow(lines[line].switchA)) << line;
        EXPECT_EQ(rows.switchB, FindElementRow(lines[line].switchB)) << line;
    }
}

TEST(PanelMappings, KnobPositionsGiveTempoAndGain) {
    // The three tempo points lie on 40 + 200 x value: 0.4 gives 40 + 80 = 120.
    EXPECT_DOUBLE_EQ(TempoForKnob(0.0), 40.0);
    EXPECT_DOUBLE_EQ(TempoForKnob(0.4), 120.0);
    EXPECT_DOUBLE_EQ(TempoForKnob(1.0), 240.0);
    // Both gain points fit the square of the position: 0.5 x 0.5 = 0.25, so half a turn gives a
    // quarter of the gain, while full stays 1.
    EXPECT_FLOAT_EQ(MasterGainForKnob(0.5), 0.25f);
    EXPECT_FLOAT_EQ(MasterGainForKnob(1.0), 1.0f);
}

}  // namespace
}  // namespace quillmark
