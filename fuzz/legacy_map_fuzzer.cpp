// The older map file's reader. Properties: without the exact first line nothing is read;
// every mapping read is a good line of the file, in range, with a short printable target;
// and reading never takes more lines than the file has.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "midi/LegacyMap.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<quillmark::MidiMapping>> mappings = quillmark::ParseLegacyMap(text);
    const std::string_view first = text.substr(0, text.find('\n'));
    const bool header = first == quillmark::kLegacyMapHeader ||
                        (first.size() == sizeof quillmark::kLegacyMapHeader && first.back() == '\r' &&
                         first.substr(0, first.size() - 1) == quillmark::kLegacyMapHeader);
    Check(mappings.has_value() == header);
    if (!mappings) return 0;
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    Check(mappings->size() < lines);
    for (const quillmark::MidiMapping& m : *mappings) {
        Check(m.channel <= 15 && m.controller <= 127);
        Check(!m.target.empty() && m.target.size() <= 64);
        Check(std::all_of(m.target.begin(), m.target.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }));
        Check(m.target.find(',') == std::string::npos);
        Check(text.find(m.target) != std::string_view::npos);
    }
    return 0;
}
