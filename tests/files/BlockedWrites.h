#pragma once
// Makes every later write of one file in the current directory fail, as each system lets a
// test do it, even as root. On POSIX the current directory is removed: a folder that has
// gone refuses every new file. Windows keeps a process's current directory from being
// removed, so there a folder (with a file in it) takes the file's place, and no file can
// be moved over it.

#include <filesystem>
#include <fstream>
#include <string>

namespace quillmark::testing {

inline void BlockWritesInCurrentDirectory(const std::string& fileName) {
#ifdef _WIN32
    std::filesystem::create_directory(fileName);
    std::ofstream(std::filesystem::path(fileName) / "in-the-way") << "x";
#else
    (void)fileName;
    std::filesystem::remove_all(std::filesystem::current_path());
#endif
}

}  // namespace quillmark::testing
