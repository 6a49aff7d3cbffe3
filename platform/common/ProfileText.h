#pragma once
// The settings file's text as a list of lines grouped into sections, read and changed the
// way the private-profile functions of other systems do it. Lines this reader cannot use
// (no "=", a NUL byte, invalid UTF-8, comments) are kept byte for byte and written back,
// so a change to one key never costs the user anything else in the file.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileStrings.h"

namespace quillmark::platform {

struct ProfileLine {
    std::string raw;                 // as in the file, without its line feed
    std::optional<std::u16string> key;  // set for a readable key = value line
    std::u16string value;
};

struct ProfileSection {
    std::optional<std::u16string> name;  // none before the first header, or for an unreadable one
    std::string header;                  // the header line as in the file; empty before the first
    std::vector<ProfileLine> lines;
};

struct ProfileText {
    // A UTF-8 byte-order mark the file starts with (Windows editors write one): not part of
    // the first line, and written back in front.
    std::string byteOrderMark;
    std::vector<ProfileSection> sections;  // the first holds whatever precedes any header
    std::string lineEnd = "\n";            // new lines follow the file's own ending
};

ProfileText ParseProfileText(std::string_view bytes);
std::string ProfileTextBytes(const ProfileText& text);

std::optional<std::u16string> FindProfileValue(const ProfileText& text, std::u16string_view section,
                                               std::u16string_view key);
std::optional<std::vector<std::u16string>> FindProfileKeys(const ProfileText& text, std::u16string_view section);

// Why a name or value cannot be written so that it reads back the same (a line break, a
// NUL, a "]" in a section name, an "=" in a key, blanks at either end); empty when it can.
std::string UnstorableProfileText(std::u16string_view section, std::span<const ProfileEntry> entries);

// Both assume UnstorableProfileText found nothing.
void SetProfileValue(ProfileText& text, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);
void ReplaceProfileSection(ProfileText& text, std::u16string_view section, std::span<const ProfileEntry> entries);

}  // namespace quillmark::platform
