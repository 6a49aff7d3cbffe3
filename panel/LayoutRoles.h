#pragma once
// What the rows of the LayoutTable are for, told by their names. Every test answers false
// (or -1) for a row outside the table or one that is not visible.

#include <cstdint>
#include <string_view>

namespace quillmark {

// ASCII case-insensitive equality; element names are ASCII.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// First row whose name matches without regard to case, -1 when none.
int FindElementRow(std::string_view name);
// The same, among visible rows only.
int FindVisibleElementRow(std::string_view name);

struct StepKeyPlace {
    bool valid = false;
    int line = 0;  // 0..5
    int step = 0;  // 0..15
};
// "bottone_" (any case) followed by exactly the decimal number 1..96.
StepKeyPlace StepKeyPosition(std::string_view name);

using RoleTest = bool (*)(int row);

bool IsStepKey(int row);
bool IsRunSwitch(int row);
bool IsPatternSwitch(int row);
bool IsClearAllSwitch(int row);
int32_t LengthSwitchSteps(int row);  // steps, or -1
bool IsLengthSwitch(int row);
int32_t LineClearIndex(int row);  // line 0..5, or -1
bool IsLineClearSwitch(int row);
// Drawn at every paint rather than into the static background.
bool IsDynamicElement(int row);
// A line fader: type "Slider" or normal image "slider.PNG", both without regard to case.
bool IsFader(int row);
// One of the two rotary knobs.
bool IsKnob(int row);

// The beat lamp: name exactly "bin_001" or normal image exactly "BIN_off.PNG". Visibility is
// not asked.
bool IsBeatLamp(int row);
// The first beat lamp row, -1 when none.
int FindBeatLampRow();

}  // namespace quillmark
