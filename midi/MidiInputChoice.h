#pragma once
// Until the MIDI device window exists, the input port and the clock source are chosen from
// the environment at start-up:
//   PERCUSSOMATIC_MIDI_INPUT  a port name as listed, or a part of one (case ignored), e.g.
//                             "midi_clock" or "JACK: a2j:Keystation"
//   PERCUSSOMATIC_MIDI_SYNC   "midi" to follow the MIDI clock, "internal" (the default)
//   PERCUSSOMATIC_MIDI_LEARN  "1" to arm learn once at start-up
// Each only names a port or picks a mode; nothing else is read from them. GUI thread only.

#include <optional>
#include <string_view>
#include <vector>

#include "midi/MidiPort.h"
#include "platform/Window.h"

namespace quillmark {

struct MidiPart;

// The device whose name equals `wanted` (case ignored), else the first whose name contains
// it; none for an empty or unmatched name.
std::optional<uint32_t> FindMidiInput(const std::vector<MidiDeviceInfo>& devices, std::u16string_view wanted);

// Opens the named port, if any, and posts the chosen notifications to the window. A port
// that is named but cannot be found or opened is reported in a message box and the status
// line; the program goes on without MIDI input.
void ApplyMidiChoice(MidiPart& midi, platform::WindowHandle window, std::optional<std::string_view> input,
                     std::optional<std::string_view> sync, std::optional<std::string_view> learn);
// The same, from the environment variables above.
void ApplyMidiChoiceFromEnvironment(MidiPart& midi, platform::WindowHandle window);

}  // namespace quillmark
