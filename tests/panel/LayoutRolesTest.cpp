// What each row is for, as the mouse, the renderer and MIDI learn ask it.

#include <gtest/gtest.h>

#include <string>

#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"

namespace quillmark {
namespace {

// When valid is false, line and step are filler zeros: the loop below compares them only for names
// that should parse.
struct StepKeyCase {
    const char* name;
    bool valid;
    int line;
    int step;
};

TEST(StepKeyPosition, ReadsTheKeyNumber) {
    const StepKeyCase cases[] = {
        {"bottone_001", true, 0, 0},   {"bottone_016", true, 0, 15},  {"bottone_017", true, 1, 0},
        {"bottone_096", true, 5, 15},  {"BOTTONE_050", true, 3, 1},   {"bottone_17", true, 1, 0},
        {"bottone_000", false, 0, 0},  {"bottone_097", false, 0, 0},  {"bottone_", false, 0, 0},
        {"bottone_01a", false, 0, 0},  {"bottone_x01", false, 0, 0},  {"bottone_-01", false, 0, 0},
        {"bottone_99999999999999999999", false, 0, 0},                {"botton_001", false, 0, 0},
        {"sw_001", false, 0, 0},       {"", false, 0, 0},
    };
    for (const StepKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StepKeyPlace place = StepKeyPosition(c.name);
        EXPECT_EQ(place.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(place.line, c.line);
            EXPECT_EQ(place.step, c.step);
        }
    }
}

TEST(StepKeyPosition, EveryStepKeyRowHasItsOwnPlace) {
    // One flag for each line and step, so that two rows claiming the same place are caught.
    bool seen[6][16] = {};
    int keys = 0;
    for (int row = 0; row < kLayoutRowCount; ++row) {
        if (!IsStepKey(row)) continue;
        ++keys;
        const StepKeyPlace place = StepKeyPosition(LayoutTable[static_cast<std::size_t>(row)].name);
        // This has to stop the test, because line and step index the array on the next line.
        ASSERT_TRUE(place.valid) << row;
        EXPECT_FALSE(seen[place.line][place.step]) << row;
        seen[place.line][place.step] = true;
        EXPECT_EQ(row, 3 + place.line * 16 + place.step);
    }
    // Together with the distinct places above, 96 keys fill the 6 x 16 grid without gaps. The
    // count also fails a predicate that accepts no row at all.
    EXPECT_EQ(keys, 96);
}

TEST(LayoutRoles, NamedSwitchesHaveTheirRoles) {
    const int run = FindElementRow("sw_007");
    const int pattern = FindElementRow("sw_008");
    const int clearAll = FindElementRow("sw_018");
    // Each predicate is asked about the whole table, so a role that leaks to a second row fails as
    // surely as one that is missing.
    for (int row = 0; row < kLayoutRowCount; ++row) {
        SCOPED_TRACE(LayoutTable[static_cast<std::size_t>(row)].name);
        EXPECT_EQ(IsRunSwitch(row), row == run);
        EXPECT_EQ(IsPatternSwitch(row), row == pattern);
        EXPECT_EQ(IsClearAllSwitch(row), row == clearAll);
        EXPECT_EQ(IsLengthSwitch(row), LengthSwitchSteps(row) > 0);
        EXPECT_EQ(IsLineClearSwitch(row), LineClearIndex(row) >= 0);
        EXPECT_EQ(IsFader(row), row >= 128 && row <= 133);
        EXPECT_EQ(IsKnob(row), row == 136 || row == 137);
        // Scenery is drawn once into the background; every control at every paint.
        EXPECT_EQ(IsDynamicElement(row), row > 2 && row != 138);
    }
    // sw_014 sits among the length switches in number order but sets no length, so it gives -1.
    const std::pair<const char*, int32_t> lengths[] = {{"sw_009", 5},  {"sw_010", 6},  {"sw_011", 9}, {"sw_012", 10},
                                                       {"sw_013", 12}, {"sw_015", 15}, {"sw_016", 16}, {"sw_014", -1}};
    for (const auto& [name, steps] : lengths) EXPECT_EQ(LengthSwitchSteps(FindElementRow(name)), steps) << name;
    // The clear switches run against the lines: each line further down has a number lower by two.
    // sw_018 clears all lines and therefore has no single line.
    const std::pair<const char*, int32_t> clears[] = {{"sw_029", 0}, {"sw_027", 1}, {"sw_025", 2}, {"sw_023", 3},
                                                      {"sw_021", 4}, {"sw_019", 5}, {"sw_018", -1}};
    for (const auto& [name, line] : clears) EXPECT_EQ(LineClearIndex(FindElementRow(name)), line) << name;
}

TEST(LayoutRoles, RowsOutsideTheTableHaveNoRole) {
    // -1 is what a failed FindElementRow returns, so its result may go straight into a role query.
    // kLayoutRowCount is the first row past the end.
    for (int row : {-1, kLayoutRowCount, 100000}) {
        EXPECT_FALSE(IsStepKey(row));
        EXPECT_FALSE(IsRunSwitch(row));
        EXPECT_FALSE(IsPatternSwitch(row));
        EXPECT_FALSE(IsClearAllSwitch(row));
        EXPECT_EQ(LengthSwitchSteps(row), -1);
        EXPECT_EQ(LineClearIndex(row), -1);
        EXPECT_FALSE(IsDynamicElement(row));
        EXPECT_FALSE(IsFader(row));
        EXPECT_FALSE(IsBeatLamp(row));
    }
}

TEST(LayoutRoles, FindingByNameIgnoresCase) {
    EXPECT_EQ(FindElementRow("sw_001"), 99);
    EXPECT_EQ(FindElementRow("SW_001"), 99);
    EXPECT_EQ(FindElementRow("Pannello_Frontale_001"), 1);
    EXPECT_EQ(FindElementRow("PW_001"), 134);
    EXPECT_EQ(FindElementRow("sw_030"), -1);
    // A prefix of existing names is no match: the whole name has to agree.
    EXPECT_EQ(FindElementRow("sw_00"), -1);
    EXPECT_EQ(FindElementRow(""), -1);
    EXPECT_EQ(FindVisibleElementRow("c_scheda_001"), 138);
}

TEST(LayoutRoles, TheBeatLampIsFoundByItsExactName) {
    EXPECT_EQ(FindBeatLampRow(), 135);
    EXPECT_TRUE(IsBeatLamp(135));
    EXPECT_FALSE(IsBeatLamp(134));
}

TEST(AsciiCase, ComparesOnlyAsciiLettersWithoutCase) {
    EXPECT_TRUE(EqualsIgnoringCase("Slider", "sLIDER"));
    EXPECT_FALSE(EqualsIgnoringCase("slider", "slider "));
    EXPECT_FALSE(EqualsIgnoringCase("sw_001", "sw-001"));
    // '[' and '{' are 32 apart like letters but are not a case pair.
    EXPECT_FALSE(EqualsIgnoringCase("[", "{"));
    // These are the UTF-8 bytes of an upper and a lower case accented E. Their second bytes differ
    // by 32 as ASCII letters do, yet bytes outside ASCII have to match exactly.
    EXPECT_FALSE(EqualsIgnoringCase("\xC3\x89", "\xC3\xA9"));
}

}  // namespace
}  // namespace quillmark
