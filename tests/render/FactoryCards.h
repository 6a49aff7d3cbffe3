#pragma once
// The factory rhythms in the source tree, slot by slot, and what each must be.

#include <cstdint>
#include <string>

namespace quillmark::testing {

inline const std::string kFactoryFolder = std::string(PERCUSSOMATIC_SOURCE_DIR) + "/cards/factory";

struct FactoryRhythm {
    const char* title;
    double bpm;  // the tempo knob's reading: steps are sixteenths of it
    uint64_t length;
    bool reverb;
};

// Slot n is card_(n+1); the rhythms in a triple feel count their twelve steps as triplets.
inline constexpr FactoryRhythm kFactoryRhythms[] = {
    {"ROCK", 120.0, 16, true},  {"WALTZ", 96.0, 12, true},   {"BOSSA NOVA", 130.0, 16, true},
    {"SAMBA", 104.0, 16, true}, {"CHA-CHA", 120.0, 16, true}, {"BEGUINE", 100.0, 16, true},
    {"TANGO", 116.0, 16, true}, {"SWING", 90.0, 12, true},    {"SLOW ROCK", 49.5, 12, true},
    {"MARCH", 116.0, 16, false},
};

}  // namespace quillmark::testing
