#pragma once
// The loop of a whole-file read shared by the files layers: the size the system reported is
// only a hint (a file may grow while it is read, /proc reports 0), so read until the end,
// one byte past the limit at most, so that a growing file is refused too.

#include <cstddef>
#include <string>

namespace quillmark::platform {

enum class ReadToEndResult { ok, tooLarge, failed };

// readSome(into, room) reads at most room bytes and returns how many, 0 at the end of the
// file, or a negative number on a failure (whose cause the caller still finds where the
// system keeps it). On ok, bytes holds the whole file.
template <typename ReadSome>
ReadToEndResult ReadToEnd(std::size_t sizeHint, std::size_t maxBytes, ReadSome readSome, std::string& bytes) {
    bytes.assign(sizeHint, '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) break;
            bytes.resize(bytes.size() < 4096 ? 4096 : bytes.size() * 2);
            if (bytes.size() > maxBytes + 1) bytes.resize(maxBytes + 1);
        }
        const long long got = readSome(bytes.data() + filled, bytes.size() - filled);
        if (got < 0) return ReadToEndResult::failed;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) return ReadToEndResult::tooLarge;
    bytes.resize(filled);
    return ReadToEndResult::ok;
}

}  // namespace quillmark::platform
