/*
 * Works out what a layout row is for by comparing its name, type or picture file with fixed
 * strings. Most tests first pass through a shared lookup that rejects rows outside the table or
 * hidden; the beat lamp tests go around it and check the bounds alone. Nothing is remembered
 * between calls, so a name lookup scans the table from the start.
 */
#include "panel/LayoutRoles.h"

#include <charconv>
#include <cstring>

#include "panel/LayoutTable.h"

namespace quillmark {

namespace {

// Independent of the locale; bytes outside A to Z pass through unchanged.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool InTable(int row) { return row >= 0 && row < kLayoutRowCount; }

// The row when it exists and is visible, else null: every role test starts here.
const LayoutElement* VisibleRow(int row) {
    // The bounds test must stay first, since it guards the indexing beside it.
    if (!InTable(row) || !LayoutTable[row].visible) return nullptr;
    return &LayoutTable[row];
}

bool HasName(int row, std::string_view name) {
    const LayoutElement* e = VisibleRow(row);
    return e != nullptr && EqualsIgnoringCase(e->name, name);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// With duplicate names the lowest row wins, so the two public lookups can return different rows
// when the first match is hidden.
int FindRow(std::string_view name, bool visibleOnly) {
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[row];
        if (visibleOnly && !e.visible) continue;
        if (EqualsIgnoringCase(e.name, name)) return row;
    }
    return -1;
}

constexpr std::string_view kStepKeyPrefix = "bottone_";

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

int FindElementRow(std::string_view name) { return FindRow(name, false); }
int FindVisibleElementRow(std::string_view name) { return FindRow(name, true); }

StepKeyPlace StepKeyPosition(std::string_view name) {
    if (!StartsWithIgnoringCase(name, kStepKeyPrefix)) return {};
    // Read as the C library reads an unsigned number: leading blanks and a sign allowed (a
    // minus wraps any non-zero number out of range), then digits, and nothing after them.
    std::string_view digits = name.substr(kStepKeyPrefix.size());
    while (!digits.empty() && IsCSpace(digits.front())) digits.remove_prefix(1);
    // The sign is taken off by hand because from_chars accepts none for an unsigned type.
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Refuses a bare "bottone_" and a second sign, as in "bottone_+-5".
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return {};
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too big for the type sets error; trailing text, as in "bottone_12a", leaves end
    // short of the last character.
    if (error != std::errc{} || end != digits.data() + digits.size()) return {};
    if (negative || number < 1 || number > 96) return {};
    const int n = static_cast<int>(number) - 1;
    return {true, n / 16, n % 16};
}

bool IsStepKey(int row) {
    const LayoutElement* e = VisibleRow(row);
    // Checks the prefix alone, so a visible "bottone_97" passes here while StepKeyPosition reports
    // it as not valid; take the line and step from there after testing valid.
    return e != nullptr && StartsWithIgnoringCase(e->name, kStepKeyPrefix);
}

bool IsRunSwitch(int row) { return HasName(row, "sw_007"); }
bool IsPatternSwitch(int row) { return HasName(row, "sw_008"); }
bool IsClearAllSwitch(int row) { return HasName(row, "sw_018"); }

int32_t LengthSwitchSteps(int row) {
    const LayoutElement* e = VisibleRow(row);
    if (e == nullptr) return -1;
    for (const LengthSwitchEntry& entry : LengthSwitchTable) {
        if (EqualsIgnoringCase(e->name, entry.name)) return entry.steps;
    }
    return -1;
}

// Greater than zero, so a table entry of 0 steps would not count as a length switch either.
bool IsLengthSwitch(int row) { return LengthSwitchSteps(row) > 0; }

int32_t LineClearIndex(int row) {
    const LayoutElement* e = VisibleRow(row);
    if (e == nullptr) return -1;
    for (const LineClearEntry& entry : LineClearTable) {
        if (EqualsIgnoringCase(e->name, entry.name)) return entry.line;
    }
    return -1;
}

// Zero is a real line here, hence the different comparison from the length switch.
bool IsLineClearSwitch(int row) { return LineClearIndex(row) >= 0; }

bool IsFader(int row) {
    const LayoutElement* e = VisibleRow(row);
    return e != nullptr && (EqualsIgnoringCase(e->type, "Slider") || EqualsIgnoringCase(e->imageOff, "slider.PNG"));
}

bool IsKnob(int row) { return HasName(row, "rotary_001") || HasName(row, "rotary_002"); }

bool IsBeatLamp(int row) {
    if (!InTable(row)) return false;
    const LayoutElement& e = LayoutTable[row];
    // Case matters here, unlike in the name tests above; LoadElementImages picks the rows that get
    // the lamp's lit picture by the same two exact comparisons.
    return std::strcmp(e.name, "bin_001") == 0 || std::strcmp(e.imageOff, "BIN_off.PNG") == 0;
}

int FindBeatLampRow() {
    for (int row = 0; row < kLayoutRowCount; ++row) {
        // A hidden lamp row counts too, so the result may be a row that VisibleRow would refuse.
        if (IsBeatLamp(row)) return row;
    }
    return -1;
}

bool IsDynamicElement(int row) {
    if (!InTable(row)) return false;
    // The lamp counts as dynamic even when hidden, as the renderer's lit rule does.
    if (IsBeatLamp(row)) return true;
    const LayoutElement* e = VisibleRow(row);
    if (e == nullptr) return false;
    // The toggle type is compared with its exact case, as LoadElementImages does when it decides
    // which rows get a lit picture.
    return IsFader(row) || std::strcmp(e->type, "ImageToggleButton") == 0 || IsKnob(row);
}

}  // namespace quillmark
