// The version 4 card text and the write of the selected card.

#include <string>

#include "cards/CardFile.h"
#include "cards/CardValues.h"
#include "cards/Utf8.h"
#include "platform/Files.h"

namespace quillmark {
namespace {

// Joins the values with commas in the order the container holds them: 0.5f and 1.0f through
// FormatCardFloat give "0.500000,1.000000". The comma goes in front of every item but the first,
// so the list never ends in one, and an empty container appends nothing. The text is added to, not
// replaced.
template <typename Values, typename Format>
void AppendList(std::string& text, const Values& values, Format format) {
    bool first = true;
    for (const auto& value : values) {
        if (!first) text += ',';
        text += format(value);
        first = false;
    }
}

std::string FormatBool(bool value) { return value ? "1" : "0"; }

void AppendLine(std::string& text, const char* key, const std::string& value) {
    text += key;
    text += value;
    text += '\n';
}

// Each setting is one line, a key that carries its own equals sign and then the value. The three
// array settings are first joined in one scratch string, because AppendLine takes a finished
// value.
void AppendSettings(std::string& text, const CardSettings& s) {
    AppendLine(text, "MASTER_VOLUME=", FormatCardFloat(s.masterVolume));
    AppendLine(text, "TEMPO_NORMALIZED=", FormatCardFloat(s.tempoNormalized));
    AppendLine(text, "SEQUENCE_LENGTH=", std::to_string(s.sequenceLength));
    std::string list;
    AppendList(list, s.lineVolumes, FormatCardFloat);
    AppendLine(text, "LINE_VOLUMES=", list);
    // AppendList only appends, so without this the INSTRUMENTS line would begin with the six line
    // volumes.
    list.clear();
    AppendList(list, s.instrumentEnabled, FormatBool);
    AppendLine(text, "INSTRUMENTS=", list);
    AppendLine(text, "EFFECT_ENABLED=", FormatBool(s.effectEnabled));
    AppendLine(text, "EFFECT_PRESET=", std::to_string(s.effectPreset));
    AppendLine(text, "EFFECT_RETURN=", FormatCardFloat(s.effectReturn));
    AppendLine(text, "EFFECT_ROOM_SIZE=", FormatCardFloat(s.effectRoomSize));
    AppendLine(text, "EFFECT_DAMPING=", FormatCardFloat(s.effectDamping));
    AppendLine(text, "EFFECT_WIDTH=", FormatCardFloat(s.effectWidth));
    AppendLine(text, "EFFECT_PREDELAY_MS=", FormatCardFloat(s.effectPreDelayMs));
    list.clear();
    AppendList(list, s.effectSends, FormatCardFloat);
    AppendLine(text, "EFFECT_SENDS=", list);
}

void AppendGrid(std::string& text, const CardGrid& grid) {
    for (const auto& line : grid) {
        for (bool hole : line) text += hole ? '1' : '0';
        text += '\n';
    }
}

}  // namespace

// Slots count from 0 and file names from 1, padded to two digits: slot 0 gives card_01.zelcard,
// slot 9 gives card_10.zelcard.
std::string CardFilePath(std::string_view folder, std::size_t slot) {
    const std::size_t number = slot + 1;
    const std::string name = std::string("card_") + (number < 10 ? "0" : "") + std::to_string(number) + ".zelcard";
    return platform::JoinPath(folder, name);
}

std::string CardFileText(const PunchCard& card, std::size_t slot) {
    const CardSettings& s = card.settings;
    // One flag picks both the header and whether the settings lines follow, so the version named
    // on the first line matches the body.
    const bool withSettings = s.hasSettings;
    std::string text = withSettings ? "_PERCUSSOMATIC_CARD_V4\n" : "_PERCUSSOMATIC_CARD_V2\n";

    // An unpaired surrogate has no UTF-8 form: the title is then left out, never guessed.
    // An LF would split the line and make the whole card unreadable, so it counts as unencodable.
    const std::u16string title = DisplayTitle(card, slot);
    std::optional<std::string> encoded = Utf16ToUtf8(title);
    if (title.find(u'\n') != std::u16string::npos) encoded.reset();
    // The TITLE line is written even when the title could not be encoded, with nothing after the
    // equals sign.
    AppendLine(text, "TITLE=", encoded.value_or(""));
    if (withSettings) AppendSettings(text, s);
    AppendGrid(text, card.grid);
    return text;
}

CardFileOutcome WriteCardFile(const CardBank& bank, std::string_view folder) {
    const std::size_t slot = bank.selectedCard;
    // The range test has to come first, since the second test indexes slots with the same number.
    // On this path no folder or file is touched and the caller gets a value-initialized outcome.
    if (slot >= kCardSlotCount || !bank.slots[slot].present) return {};
    // A folder that cannot be made shows up as a failed write just below.
    platform::MakeDirectories(std::string(folder));
    const std::string path = CardFilePath(folder, slot);
    const platform::FileWriteResult result = platform::WriteFileReplacingWithReason(path, CardFileText(bank.slots[slot], slot));
    CardFileOutcome outcome;
    outcome.fileName = CardFilePath("", slot);
    // After an attempted write exactly one of written and failed is true.
    outcome.written = result.status == platform::FileStatus::ok;
    outcome.failed = !outcome.written;
    outcome.reason = result.reason;
    return outcome;
}

}  // namespace quillmark
