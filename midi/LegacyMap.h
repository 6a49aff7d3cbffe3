#pragma once
// The older map file "MidiMappings.ini": a first line "QUILLMARK_MIDI_MAP_V1", then one
// mapping a line as target,channel,controller (for example rotary_001,0,7). It is imported
// once into a device's profile while that device has none.

#include <optional>
#include <string_view>
#include <vector>

#include "midi/MidiLearn.h"

namespace quillmark {

struct MidiPart;

inline constexpr char kLegacyMapFileName[] = "MidiMappings.ini";
inline constexpr char kLegacyMapHeader[] = "QUILLMARK_MIDI_MAP_V1";

// The good lines of the file, in order; none when the first line is not the header. A line
// is skipped when a field is missing, a number is missing or out of range (channel 0..15,
// controller 0..127), or the target is empty, longer than 64 bytes or holds anything but printable ASCII.
std::optional<std::vector<MidiMapping>> ParseLegacyMap(std::string_view text);

// Imports the file from the settings folder into the connected device's profile, when a
// device is connected and it has no profile yet. The file stays where it is. None when
// nothing was imported; else whether the imported mappings were saved (they are in
// midiMappings either way).
std::optional<bool> ImportLegacyMap(MidiPart& midi);

}  // namespace quillmark
