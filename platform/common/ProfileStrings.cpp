// Profile strings over our own store, the same on every system: the whole file is read for
// every access and written back through the replace-on-success write of platform/Files.h.

#include <cerrno>
#include <cstring>

#include "platform/ProfileStrings.h"
#include "platform/common/ProfileText.h"

namespace quillmark::platform {
namespace {

// Far above any settings file the program writes; a bigger one is left alone.
constexpr std::size_t kProfileReadLimit = 16u << 20;

struct LoadedProfile {
    FileStatus status = FileStatus::ok;
    ProfileText text;
};

LoadedProfile Load(const std::string& path) {
    FileBytes file = ReadWholeFile(path, kProfileReadLimit);
    if (file.status == FileStatus::notFound) return {FileStatus::ok, ParseProfileText({})};
    return {file.status, ParseProfileText(file.status == FileStatus::ok ? file.bytes : std::string())};
}

std::string ReadFailureReason(FileStatus status) {
    switch (status) {
        case FileStatus::tooLarge: return "the settings file is larger than 16 MiB";
        case FileStatus::notAFile: return "the settings file is not a regular file";
        case FileStatus::accessDenied: return std::strerror(EACCES);
        default: return std::strerror(EIO);
    }
}

// Writing over a file that could not be read would throw away whatever it holds.
template <typename Change>
FileWriteResult Rewrite(const std::string& path, std::u16string_view section, std::span<const ProfileEntry> entries,
                        Change change) {
    if (std::string why = UnstorableProfileText(section, entries); !why.empty()) {
        return {FileStatus::ioError, std::move(why)};
    }
    LoadedProfile loaded = Load(path);
    if (loaded.status != FileStatus::ok) return {loaded.status, ReadFailureReason(loaded.status)};
    change(loaded.text);
    return WriteFileReplacingWithReason(path, ProfileTextBytes(loaded.text));
}

}  // namespace

std::optional<std::u16string> ReadProfileString(const std::string& path, std::u16string_view section,
                                                std::u16string_view key) {
    return FindProfileValue(Load(path).text, section, key);
}

std::optional<std::vector<std::u16string>> ReadProfileKeys(const std::string& path, std::u16string_view section) {
    return FindProfileKeys(Load(path).text, section);
}

FileWriteResult WriteProfileString(const std::string& path, std::u16string_view section, std::u16string_view key,
                                   std::u16string_view value) {
    const ProfileEntry entry{std::u16string(key), std::u16string(value)};
    return Rewrite(path, section, std::span(&entry, 1),
                   [&](ProfileText& text) { SetProfileValue(text, section, key, value); });
}

FileWriteResult WriteProfileSection(const std::string& path, std::u16string_view section,
                                    std::span<const ProfileEntry> entries) {
    return Rewrite(path, section, entries,
                   [&](ProfileText& text) { ReplaceProfileSection(text, section, entries); });
}

}  // namespace quillmark::platform
