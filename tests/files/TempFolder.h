#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it
// when the fixture goes; optionally the current directory while it lives. Paths are UTF-8
// strings as the program's own are, on every system (std::filesystem would read a narrow
// string in the Windows code page).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillmark::testing {

inline std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

class TempFolder {
public:
    // name, when given, is the folder's own name below a fresh unique folder, so a test
    // can choose the characters of the path it works in.
    explicit TempFolder(const std::string& name = {}) {
        std::random_device seed;
        for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
            const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                                    ("percussomatic-" + std::to_string(seed()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) root_ = candidate;
        }
        if (root_.empty()) throw std::runtime_error("no temporary folder could be made");
        std::filesystem::path folder = root_;
        if (!name.empty()) {
            folder /= FsPath(name);
            std::filesystem::create_directory(folder);
        }
        path_ = Utf8Path(folder);
    }
    ~TempFolder() {
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Makes this folder the current directory until the fixture goes.
    void Enter() {
        if (previous_.empty()) previous_ = std::filesystem::current_path();
        std::filesystem::current_path(FsPath(path_));
    }

    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(FsPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Names of everything in the folder, sorted, for "nothing else was left behind".
    std::string Listing() const {
        std::string names;
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(FsPath(path_))) {
            all.push_back(Utf8Path(entry.path().filename()));
        }
        std::sort(all.begin(), all.end());
        for (const auto& name : all) names += name + "\n";
        return names;
    }

private:
    std::filesystem::path root_;
    std::string path_;
    std::filesystem::path previous_;
};

}  // namespace quillmark::testing
