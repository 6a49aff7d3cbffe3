/*
 * Finds the folder of the settings file and reads and writes the file there. Reads go straight to
 * SettingsFilePath, while writes pass through WriteThrough, which creates the per-user folder if
 * needed and reports a failure in the MIDI status line. The folder is worked out anew on each
 * call, so nothing is cached between them.
 */
#include "midi/SettingsFile.h"

#include "cards/Utf8.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "platform/Files.h"

namespace quillmark {

namespace {

constexpr char kConfigSubfolder[] = "percussomatic";

std::string ConfigFolder() {
    const std::string config = platform::UserConfigDirectory();
    return config.empty() ? std::string() : platform::JoinPath(config, kConfigSubfolder);
}

// Reports the failure in the program's own words; the reason is the system's.
bool Written(MidiPart& midi, const platform::FileWriteResult& result) {
    if (result.status == platform::FileStatus::ok) return true;
    const std::optional<std::u16string> reason = Utf8ToUtf16(result.reason);
    // A reason that is not valid UTF-8 is still shown, with its non-ASCII bytes as '?'.
    SetMidiStatus(midi, u"Settings not saved: " + (reason ? *reason : WidenAscii(result.reason)));
    return false;
}

template <typename Write>
bool WriteThrough(MidiPart& midi, Write write) {
    const std::string folder = SettingsFolder();
    // The per-user folder may not exist before the first write; reading does not create it. The
    // program's own folder is taken as it is.
    if (folder == ConfigFolder()) {
        const platform::FileStatus made = platform::MakeDirectories(folder);
        if (made != platform::FileStatus::ok) return Written(midi, {made, "cannot create the folder " + folder});
    }
    return Written(midi, write(platform::JoinPath(folder, kSettingsFileName)));
}

}  // namespace

std::string SettingsFolder() {
    const std::string program = platform::ProgramDirectory();
    // A settings file already beside the program wins even when that folder cannot be written, so
    // reading stays with it. Otherwise a writable program folder comes first, then the per-user
    // folder, and the program folder again if there is no per-user one.
    if (platform::PathExists(platform::JoinPath(program, kSettingsFileName)) || platform::FolderWritable(program)) {
        return program;
    }
    const std::string config = ConfigFolder();
    return config.empty() ? program : config;
}

std::string SettingsFilePath() { return platform::JoinPath(SettingsFolder(), kSettingsFileName); }

std::optional<std::u16string> ReadSetting(std::u16string_view section, std::u16string_view key) {
    return platform::ReadProfileString(SettingsFilePath(), section, key);
}

std::optional<std::vector<std::u16string>> ReadSettingKeys(std::u16string_view section) {
    return platform::ReadProfileKeys(SettingsFilePath(), section);
}

bool WriteSetting(MidiPart& midi, std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    // The lambda captures by reference, which holds because WriteThrough calls it before
    // returning.
    return WriteThrough(midi, [&](const std::string& path) { return platform::WriteProfileString(path, section, key, value); });
}

bool WriteSettingSection(MidiPart& midi, std::u16string_view section,
                         std::span<const platform::ProfileEntry> entries) {
    return WriteThrough(midi, [&](const std::string& path) { return platform::WriteProfileSection(path, section, entries); });
}

}  // namespace quillmark
