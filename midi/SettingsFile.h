#pragma once
// Where the settings file lives and how the MIDI side reads and writes it. The file sits in
// the program's folder when that folder holds it already or may be written; otherwise (an
// installed program) in the user's config folder under "percussomatic", made on the first
// write. The older map file is looked for in the same folder. Every access finds the place
// again; nothing is cached. A write that fails says so in the MIDI status line. GUI thread
// only.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileStrings.h"

namespace quillmark {

struct MidiPart;

inline constexpr char kSettingsFileName[] = "Percussomatic.ini";
inline constexpr char16_t kGeneralSection[] = u"GENERAL";
inline constexpr char16_t kLastDeviceKey[] = u"LastMidiDevice";
// The clock the machine follows and what it sends (midi/MidiClockSync, LinkSync, MidiOut).
inline constexpr char16_t kSyncSection[] = u"Sync";
inline constexpr char16_t kSyncSourceKey[] = u"Source";

std::string SettingsFolder();
std::string SettingsFilePath();

std::optional<std::u16string> ReadSetting(std::u16string_view section, std::u16string_view key);
std::optional<std::vector<std::u16string>> ReadSettingKeys(std::u16string_view section);

// False, with "Settings not saved: " and the system's reason in the MIDI part's status line,
// when the file could not be written; what it held stays as it was.
bool WriteSetting(MidiPart& midi, std::u16string_view section, std::u16string_view key, std::u16string_view value);
bool WriteSettingSection(MidiPart& midi, std::u16string_view section,
                         std::span<const platform::ProfileEntry> entries);

}  // namespace quillmark
