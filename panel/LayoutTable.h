#pragma once
// The constant description of the front panel: 139 elements on a design canvas, in drawing
// order (a later row is drawn over an earlier one), plus the two small name tables that give
// the length and line-clear switches their meaning. Standard library only: the panel art
// generator compiles LayoutTable.cpp on its own.

#include <array>
#include <cstdint>

namespace quillmark {

struct LayoutElement {
    const char* key;       // design key; nothing reads it
    const char* name;      // stable identity: roles and MIDI mappings refer to it
    const char* parent;    // empty in every row
    const char* uid;       // 32 lowercase hex digits, distinct per row
    const char* imageOff;  // asset name of the normal image
    const char* imageOn;   // asset name of the lit image, "" when there is none
    const char* type;      // "Image", "ImageToggleButton" or "Slider"
    int32_t x;             // design pixels; may be negative
    int32_t y;
    int32_t w;
    int32_t h;
    bool visible;
};

inline constexpr int kLayoutRowCount = 139;
extern const std::array<LayoutElement, kLayoutRowCount> LayoutTable;

struct LengthSwitchEntry {
    const char* name;
    int32_t steps;
};
inline constexpr int kLengthSwitchCount = 7;
extern const std::array<LengthSwitchEntry, kLengthSwitchCount> LengthSwitchTable;

struct LineClearEntry {
    const char* name;
    int32_t line;
};
inline constexpr int kLineClearCount = 6;
extern const std::array<LineClearEntry, kLineClearCount> LineClearTable;

struct DesignSize {
    int32_t width;
    int32_t height;
};

// Bounding size of the visible rows, measured from the design origin (8019 x 5153).
DesignSize DesignExtent();

}  // namespace quillmark
