#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it
// when the fixture goes; optionally the current directory while it lives.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>
#include <stdexcept>
#include <string>

namespace quillmark::testing {

class TempFolder {
public:
    // A random name, made only when nobody has it yet (create_directory says whether it did),
    // as mkdtemp does. Paths are UTF-8 with forward slashes, as the program's own are.
    TempFolder() {
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            char name[32];
            std::snprintf(name, sizeof name, "percussomatic-%012llx",
                          static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
            const std::filesystem::path candidate = parent / name;
            if (std::filesystem::create_directory(candidate)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::replace);
                path_ = Utf8(candidate);
            }
        }
        if (path_.empty()) throw std::runtime_error("no fresh temporary folder");
    }
    ~TempFolder() {
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(Native(path_), ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Makes this folder the current directory until the fixture goes.
    void Enter() {
        if (previous_.empty()) previous_ = std::filesystem::current_path();
        std::filesystem::current_path(Native(path_));
    }

    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(Native(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Names of everything in the folder, sorted, for "nothing else was left behind".
    std::string Listing() const {
        std::string names;
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(Native(path_))) {
            all.push_back(Utf8(entry.path().filename()));
        }
        std::sort(all.begin(), all.end());
        for (const auto& name : all) names += name + "\n";
        return names;
    }

    // A UTF-8 path as the system's own (wide on Windows, where a narrow one is the ANSI code page).
    static std::filesystem::path Native(const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }
    static std::string Utf8(const std::filesystem::path& path) {
        const std::u8string text = path.generic_u8string();
        return std::string(text.begin(), text.end());
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};

}  // namespace quillmark::testing
