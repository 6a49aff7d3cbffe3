#include "midi/LegacyMap.h"

#include <climits>

#include "midi/MidiPart.h"
#include "midi/MidiProfiles.h"
#include "midi/SettingsFile.h"
#include "platform/Files.h"

namespace quillmark {

namespace {

// Big enough that one absurd line does not cost the good ones around it.
constexpr std::size_t kLegacyMapReadLimit = 8u << 20;

// A decimal integer as the old reader took it: leading blanks, a sign, digits up to the
// first non-digit. None without a digit or beyond the int range.
std::optional<long long> LeadingInteger(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long long value = 0;
    bool digits = false;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        digits = true;
        value = value * 10 + (field[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (!digits) return std::nullopt;
    value = negative ? -value : value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return value;
}

// Element names are a dozen characters; a longer target names nothing and would only bloat
// the profile.
constexpr std::size_t kLongestTarget = 64;

bool PrintableName(std::string_view name) {
    if (name.empty() || name.size() > kLongestTarget) return false;
    for (const char c : name) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

std::optional<MidiMapping> ParseLine(std::string_view line) {
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view target = line.substr(0, first);
    const std::optional<long long> channel = LeadingInteger(line.substr(first + 1, second - first - 1));
    const std::optional<long long> controller = LeadingInteger(line.substr(second + 1));
    if (!channel || !controller || !PrintableName(target)) return std::nullopt;
    // Compared as unsigned numbers, so a negative value is refused too.
    if (*channel < 0 || *channel > 15 || *controller < 0 || *controller > 127) return std::nullopt;
    return MidiMapping{std::string(target), static_cast<uint8_t>(*channel), static_cast<uint8_t>(*controller)};
}

// One line of text without its end (LF, or CR LF as a Windows editor leaves it).
std::string_view TakeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<std::vector<MidiMapping>> ParseLegacyMap(std::string_view text) {
    if (TakeLine(text) != kLegacyMapHeader) return std::nullopt;
    std::vector<MidiMapping> mappings;
    while (!text.empty()) {
        if (std::optional<MidiMapping> mapping = ParseLine(TakeLine(text))) mappings.push_back(std::move(*mapping));
    }
    return mappings;
}

std::optional<bool> ImportLegacyMap(MidiPart& midi) {
    // A cleared profile counts as one: the old file must not bring its mappings back.
    if (midi.lastDeviceName.empty() || ProfileExists(midi)) return std::nullopt;
    const platform::FileBytes file =
        platform::ReadWholeFile(platform::JoinPath(SettingsFolder(), kLegacyMapFileName), kLegacyMapReadLimit);
    if (file.status != platform::FileStatus::ok) return std::nullopt;
    std::optional<std::vector<MidiMapping>> mappings = ParseLegacyMap(file.bytes);
    if (!mappings || mappings->empty()) return std::nullopt;
    midi.midiMappings = std::move(*mappings);
    return SaveProfile(midi);
}

}  // namespace quillmark
