/*
 * Resolves a requested font family, or a comma-separated list of them, to one of two installed
 * face names by looking each name up in a fixed table, left to right. Both result names are in the
 * table too, so resolving a result again gives the same face.
 */
#include "platform/cairo/CairoFaces.h"

#include <array>
#include <cctype>
#include <utility>

namespace quillmark::platform {

namespace {

// Family names compared without regard to ASCII case, as fontconfig does.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kFaces{{
    {"Segoe UI", kSansFace},
    {"Tahoma", kSansFace},
    {"Arial", kSansFace},
    {"sans-serif", kSansFace},
    {"sans", kSansFace},
    {"Consolas", kMonospaceFace},
    {"Courier New", kMonospaceFace},
    {"monospace", kMonospaceFace},
    {kSansFace, kSansFace},
    {kMonospaceFace, kMonospaceFace},
}};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which the bytes of a non-ASCII name are
        // where char is signed; hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '"')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '"')) name.remove_suffix(1);
    return name;
}

}  // namespace

std::string LinuxFace(std::string_view families) {
    while (!families.empty()) {
        const std::size_t comma = families.find(',');
        // Without a comma the count is npos, so substr takes the whole rest. "Foo, Consolas"
        // misses on Foo, then yields the monospace face.
        const std::string_view name = Trimmed(families.substr(0, comma));
        for (const auto& [family, face] : kFaces) {
            if (SameName(name, family)) return std::string(face);
        }
        if (comma == std::string_view::npos) break;
        families.remove_prefix(comma + 1);
    }
    return std::string(kSansFace);
}

}  // namespace quillmark::platform
