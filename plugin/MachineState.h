#pragma once
// The whole machine as text, for the host's session: the live pattern and the panel as a
// punch card's file (which holds the effects too), the values a card rounds given again to
// the last bit, and the ten cards, each in its card file's text. Sections are named and
// sized, so a reader takes what it knows and skips the rest; a section cut short or broken
// is left out, its part of the machine at its start state. Nothing here touches a file.

#include <string>
#include <string_view>

#include "plugin/PluginMachine.h"

namespace quillmark::plugin {

inline constexpr std::string_view kStateHeader = "PERCUSSOMATIC_MACHINE_STATE ";
inline constexpr int kStateVersion = 1;

std::string SaveMachineText(PluginMachine& machine);

// Puts the machine in its start state (pattern, panel, effects, cards), then sets what the
// text holds that is valid. Afterwards the controls count as applied at the values restored,
// but for the run switch, which the host's port decides.
void RestoreMachineText(PluginMachine& machine, std::string_view text);

}  // namespace quillmark::plugin
