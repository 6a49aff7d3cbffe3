// Reading card files of versions 1 to 4. Every rule either accepts the whole file or
// refuses it; nothing is kept from a file that is refused.

#include <algorithm>
#include <array>
#include <string_view>

#include "cards/CardFile.h"
#include "cards/CardValues.h"
#include "cards/Utf8.h"
#include "platform/Files.h"

namespace quillmark {
namespace {

// Lines as std::getline sees them: up to an LF, which is dropped; the rest at the end of the
// data is a last line when it is not empty. A CR stays part of its line.
class LineReader {
public:
    // The lines handed out are views into these bytes, not copies, so the bytes must outlive the
    // reader and every line taken from it.
    explicit LineReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::string_view> Next() {
        if (position_ >= bytes_.size()) return std::nullopt;
        // Without a further LF, find returns npos and min turns it into the end of the data.
        // Position then lands one past the size, which is why the check above uses >=. "a\nb"
        // yields "a" and "b", and "a\n" yields only "a".
        const std::size_t end = std::min(bytes_.find('\n', position_), bytes_.size());
        const std::string_view line = bytes_.substr(position_, end - position_);
        position_ = end + 1;
        return line;
    }

    // The value after key of the next line, when the line begins with key.
    std::optional<std::string_view> Keyed(std::string_view key) {
        // The line is consumed even when the key does not match, so callers must ask for keys in
        // file order and cannot retry with another one.
        const auto line = Next();
        if (!line || !line->starts_with(key)) return std::nullopt;
        return line->substr(key.size());
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// Returns 0 for anything that is not a header. The exact length check makes back() the character
// right after the prefix, so "V3" gives 3, while "V12" or a trailing CR is refused.
int HeaderVersion(std::string_view line) {
    for (std::string_view prefix : {"_PERCUSSOMATIC_CARD_V", "_PERCUSOMATIC_CARD_V"}) {
        if (line.size() == prefix.size() + 1 && line.starts_with(prefix)) {
            const char digit = line.back();
            if (digit >= '1' && digit <= '4') return digit - '0';
        }
    }
    return 0;
}

// A missing or unparsable value gives none and so refuses the file, but a number out of range is
// only pulled in: 1.7 with a high of 1 becomes 1.
std::optional<float> ClampedFloat(std::optional<std::string_view> value, float high) {
    if (!value) return std::nullopt;
    const auto number = ParseCardFloat(*value);
    if (!number) return std::nullopt;
    return std::clamp(*number, 0.0f, high);
}

// Needs exactly N items. On failure the array may already be partly overwritten, so the caller has
// to discard it.
template <std::size_t N>
bool ReadFloatList(std::optional<std::string_view> value, std::array<float, N>& into) {
    if (!value) return false;
    const auto items = SplitCardList(*value);
    if (items.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        const auto number = ClampedFloat(items[i], 1.0f);
        if (!number) return false;
        into[i] = *number;
    }
    return true;
}

// Each call to Keyed takes the next line, so the statements here fix the order of lines in the
// file. A false return can leave s half filled; ParseCardFile then drops the whole card. Version 3
// ends after INSTRUMENTS and keeps the default effect values.
bool ReadSettingsLines(LineReader& lines, int version, CardSettings& s) {
    s = CardSettings{};
    s.hasSettings = true;

    const auto master = ClampedFloat(lines.Keyed("MASTER_VOLUME="), 1.0f);
    if (!master) return false;
    s.masterVolume = *master;
    const auto tempo = ClampedFloat(lines.Keyed("TEMPO_NORMALIZED="), 1.0f);
    if (!tempo) return false;
    s.tempoNormalized = *tempo;
    const auto lengthText = lines.Keyed("SEQUENCE_LENGTH=");
    const auto length = lengthText ? ParseCardUnsigned(*lengthText) : std::nullopt;
    if (!length) return false;
    s.sequenceLength = *length;
    if (!ReadFloatList(lines.Keyed("LINE_VOLUMES="), s.lineVolumes)) return false;
    const auto instruments = lines.Keyed("INSTRUMENTS=");
    if (!instruments) return false;
    const auto switches = SplitCardList(*instruments);
    if (switches.size() != kCardInstrumentCount) return false;
    // Only the exact text "1" switches an instrument on; other text counts as off and does not
    // refuse the file.
    for (std::size_t i = 0; i < kCardInstrumentCount; ++i) s.instrumentEnabled[i] = switches[i] == "1";

    if (version >= 4) {
        const auto enabledText = lines.Keyed("EFFECT_ENABLED=");
        const auto enabled = enabledText ? ParseCardInt(*enabledText) : std::nullopt;
        if (!enabled) return false;
        s.effectEnabled = *enabled != 0;
        const auto presetText = lines.Keyed("EFFECT_PRESET=");
        const auto preset = presetText ? ParseCardInt(*presetText) : std::nullopt;
        if (!preset) return false;
        s.effectPreset = *preset;
        // The order of this table is the order of the lines in the file, so rearranging the pairs
        // would refuse existing version 4 cards.
        for (auto [key, field] : {std::pair{"EFFECT_RETURN=", &s.effectReturn},
                                  std::pair{"EFFECT_ROOM_SIZE=", &s.effectRoomSize},
                                  std::pair{"EFFECT_DAMPING=", &s.effectDamping},
                                  std::pair{"EFFECT_WIDTH=", &s.effectWidth}}) {
            const auto value = ClampedFloat(lines.Keyed(key), 1.0f);
            if (!value) return false;
            *field = *value;
        }
        const auto preDelay = ClampedFloat(lines.Keyed("EFFECT_PREDELAY_MS="), 200.0f);
        if (!preDelay) return false;
        s.effectPreDelayMs = *preDelay;
        if (!ReadFloatList(lines.Keyed("EFFECT_SENDS="), s.effectSends)) return false;
    }
    // Clamps the preset and replaces an illegal length by 16; the floats are clamped already.
    NormalizeCardSettings(s);
    return true;
}

}  // namespace

// The version decides which parts stand between header and grid: none in 1, a title line from 2,
// settings from 3, and effect lines within them in 4. Whatever follows the last grid row is never
// looked at.
std::optional<PunchCard> ParseCardFile(std::string_view bytes) {
    LineReader lines(bytes);
    const auto header = lines.Next();
    const int version = header ? HeaderVersion(*header) : 0;
    if (version == 0) return std::nullopt;

    PunchCard card;
    card.present = true;

    if (version >= 2) {
        const auto line = lines.Next();
        if (!line) return std::nullopt;
        // A second line that is no title line is dropped, and its title stays empty.
        if (line->starts_with("TITLE=")) {
            // A title that Utf8ToUtf16 cannot convert leaves the title empty and the rest of the
            // card still loads.
            if (auto title = Utf8ToUtf16(line->substr(6))) card.title = std::move(*title);
        }
    }
    if (version >= 3 && !ReadSettingsLines(lines, version, card.settings)) return std::nullopt;

    for (auto& row : card.grid) {
        const auto line = lines.Next();
        // Longer rows are accepted and their surplus ignored; a short or missing row refuses the
        // card. Characters other than '1' mean an unset step.
        if (!line || line->size() < kCardStepCount) return std::nullopt;
        for (std::size_t step = 0; step < kCardStepCount; ++step) row[step] = (*line)[step] == '1';
    }
    return card;
}

bool ReadCardFile(CardBank& bank, std::size_t slot, const std::string& path) {
    if (slot >= kCardSlotCount) return false;
    const platform::FileBytes file = platform::ReadWholeFile(path, kCardFileReadLimit);
    if (file.status != platform::FileStatus::ok) return false;
    auto card = ParseCardFile(file.bytes);
    if (!card) return false;
    // The card was built apart from the bank, so this move is the only point where the slot
    // changes.
    bank.slots[slot] = std::move(*card);
    return true;
}

}  // namespace quillmark
