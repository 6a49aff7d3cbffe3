#pragma once
// Makes writing one file of the current directory fail for the rest of a test, as the
// system itself refuses it, even to root. On Linux the current directory is removed from
// under the process: no new file can be made in it at all. Windows will not remove a
// process's current directory, so there a folder takes the file's name and the replacing
// write cannot put the file in its place.

#include <filesystem>
#include <string>

#include "tests/support/Platform.h"

namespace quillmark::testing {

// currentFolder: the current directory; fileName: the file in it that must not be written.
inline void RefuseWritesOf(const std::filesystem::path& currentFolder, const std::string& fileName) {
    if constexpr (kOnWindows) {
        std::filesystem::create_directory(currentFolder / std::u8string(fileName.begin(), fileName.end()));
    } else {
        std::filesystem::remove_all(currentFolder);
    }
}

// The same for a folder named in UTF-8.
inline void RefuseWritesOf(const std::string& currentFolder, const std::string& fileName) {
    RefuseWritesOf(std::filesystem::path(std::u8string(currentFolder.begin(), currentFolder.end())), fileName);
}

}  // namespace quillmark::testing
