#pragma once
// Profile strings: the settings file as sections of key = value lines. Sections and keys
// are matched without regard to case, the first of duplicates wins, key order is kept, and
// a section can be replaced whole. Every write reads the file again and replaces it only
// when the new text is safely on disk, so a crash or a full disk never leaves half a file.
// Text is UTF-16 here and UTF-8 in the file. GUI thread only.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace quillmark::platform {

struct ProfileEntry {
    std::u16string key;
    std::u16string value;
};

// None when the file, the section or the key is missing or unreadable.
std::optional<std::u16string> ReadProfileString(const std::string& path, std::u16string_view section,
                                                std::u16string_view key);
// The section's keys in file order, each once; none when there is no such section.
std::optional<std::vector<std::u16string>> ReadProfileKeys(const std::string& path, std::u16string_view section);

// Sets one key, adding the section and the key when they are missing.
FileWriteResult WriteProfileString(const std::string& path, std::u16string_view section, std::u16string_view key,
                                   std::u16string_view value);
// Replaces every copy of the section with one holding exactly these entries (none leaves
// an empty section).
FileWriteResult WriteProfileSection(const std::string& path, std::u16string_view section,
                                    std::span<const ProfileEntry> entries);

}  // namespace quillmark::platform
