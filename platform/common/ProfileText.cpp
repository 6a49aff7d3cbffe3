/*
 * Parses settings text made of [section] headers and key=value lines into a model, answers lookups
 * on it, edits it and turns it back into bytes. Each line keeps its raw text beside the decoded
 * key and value: lookups compare the decoded names, output uses only the raw text, so an edit has
 * to set both. Lines no edit touches, comments and unreadable ones included, are written back with
 * their own bytes. The first section is the nameless one for lines ahead of any header, and output
 * relies on it staying first. The edits check nothing themselves, so names and values have to pass
 * UnstorableProfileText beforehand.
 */
#include "platform/common/ProfileText.h"

#include <algorithm>

#include "platform/common/Utf16Text.h"

namespace quillmark::platform {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A carriage return is no blank here, so callers take it off first; left on, it would shield the
// blanks before it.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL, no cut-off
// sequence. A line that fails is kept but not read, rather than read as a guess.
bool ReadableUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        uint32_t code = 0;
        // 0xC0 and 0xC1 could only begin overlong forms, and 0x80 to 0xBF only continue a
        // sequence, so they all fall through to the refusal.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07u;
        } else {
            return false;
        }
        // This has to come before the loop below, which reads the continuation bytes without
        // checking the end.
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0u) != 0x80u) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            code = (code << 6) | (c & 0x3Fu);
        }
        // The smallest code that needs this length. E0 80 AF decodes to 0x2F, below 0x800, and is
        // refused as overlong.
        const uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::optional<std::u16string> Decode(std::string_view bytes) {
    if (!ReadableUtf8(bytes)) return std::nullopt;
    return Utf8ToUtf16(bytes);
}

// Folds ASCII letters only, whatever the locale; accented letters have to match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

// A line without a readable key comes back with its raw text alone; the unset key is what makes
// lookups pass over it.
ProfileLine ParseLine(std::string_view raw) {
    ProfileLine line{std::string(raw), std::nullopt, {}};
    std::string_view body = raw;
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    const std::string_view trimmed = Trim(body);
    // The first equals sign splits the line, so "a = b=c" is key "a" with value "b=c".
    const std::size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || equals == std::string_view::npos) return line;
    const std::string_view key = Trim(trimmed.substr(0, equals));
    if (key.empty()) return line;
    std::optional<std::u16string> keyText = Decode(key);
    std::optional<std::u16string> valueText = Decode(Trim(trimmed.substr(equals + 1)));
    // Both halves must decode before either is stored, so a line with a bad value does not show up
    // as a key.
    if (!keyText || !valueText) return line;
    line.key = std::move(keyText);
    line.value = std::move(*valueText);
    return line;
}

// The name of a header line ("[name]", blanks allowed around it); none for other lines.
// A header without its "]" runs to the end of the line.
std::optional<std::string_view> HeaderName(std::string_view raw) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view trimmed = Trim(raw);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const std::string_view inside = trimmed.substr(1);
    // Whatever follows the bracket is ignored: "[ Main ] x" names "Main". Without a bracket, find
    // gives npos and substr takes the rest.
    return Trim(inside.substr(0, inside.find(']')));
}

// The first section of that name wins. Nameless ones, the opening section and those whose header
// did not decode, never match.
const ProfileSection* FindSection(const ProfileText& text, std::u16string_view section) {
    for (const ProfileSection& s : text.sections) {
        if (s.name && SameName(*s.name, section)) return &s;
    }
    return nullptr;
}

std::string EntryLine(std::u16string_view key, std::u16string_view value) {
    return Utf16ToUtf8(key) + "=" + Utf16ToUtf8(value);
}

ProfileSection NewSection(std::u16string_view name, std::span<const ProfileEntry> entries,
                          const std::string& lineEnd) {
    // Raw lines hold the carriage return but not the newline, which ProfileTextBytes adds.
    const std::string cr = lineEnd == "\r\n" ? "\r" : "";
    ProfileSection section{std::u16string(name), "[" + Utf16ToUtf8(name) + "]" + cr, {}};
    for (const ProfileEntry& e : entries) {
        section.lines.push_back({EntryLine(e.key, e.value) + cr, e.key, e.value});
    }
    return section;
}

// Raw lines keep their carriage return, so an empty line of a CRLF file is "\r" and has to count
// as blank.
bool IsBlank(std::string_view raw) { return raw.find_first_not_of(" \t\r") == std::string_view::npos; }

bool HasAny(std::u16string_view text, std::u16string_view chars) {
    return text.find_first_of(chars) != std::u16string_view::npos;
}

// Parsing trims names and values, so blanks at either end would not survive being written and read
// back.
bool BlankAtEnds(std::u16string_view text) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

}  // namespace

ProfileText ParseProfileText(std::string_view bytes) {
    ProfileText text;
    text.sections.emplace_back();
    bool first = true;
    if (bytes.starts_with(kByteOrderMark)) {
        text.byteOrderMark = kByteOrderMark;
        bytes.remove_prefix(kByteOrderMark.size());
        // A mark alone still ends in a line, as the bytes it stood in did.
        if (bytes.empty()) text.sections.back().lines.push_back(ParseLine({}));
    }
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        // On a last line without a newline, end is npos and substr takes all that is left. "a=1"
        // and "a=1\n" both give one line, and both are written back with the newline.
        const std::string_view raw = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        // The first line alone decides the ending that edits give to new lines; existing lines
        // keep their own.
        if (first && !raw.empty() && raw.back() == '\r') text.lineEnd = "\r\n";
        first = false;
        if (const std::optional<std::string_view> name = HeaderName(raw)) {
            // A header that does not decode still opens a section, without a name, so the keys
            // under it are not taken for the previous section's.
            text.sections.push_back({Decode(*name), std::string(raw), {}});
        } else {
            text.sections.back().lines.push_back(ParseLine(raw));
        }
    }
    return text;
}

std::string ProfileTextBytes(const ProfileText& text) {
    std::string bytes = text.byteOrderMark;
    for (const ProfileSection& section : text.sections) {
        // The opening section is told apart by its address, not by a missing name, because a
        // section with an undecodable header is nameless too and its header must be written.
        if (&section != &text.sections.front()) bytes += section.header + "\n";
        for (const ProfileLine& line : section.lines) bytes += line.raw + "\n";
    }
    return bytes;
}

// Only the first section of the name is searched, and the first matching key in it wins. A key
// with nothing after its equals sign gives an empty string, not nullopt.
std::optional<std::u16string> FindProfileValue(const ProfileText& text, std::u16string_view section,
                                               std::u16string_view key) {
    const ProfileSection* found = FindSection(text, section);
    if (found == nullptr) return std::nullopt;
    for (const ProfileLine& line : found->lines) {
        if (line.key && SameName(*line.key, key)) return line.value;
    }
    return std::nullopt;
}

// A missing section gives nullopt, one without keys an empty list. Of keys differing only in case
// the first spelling is listed, the line FindProfileValue answers from.
std::optional<std::vector<std::u16string>> FindProfileKeys(const ProfileText& text, std::u16string_view section) {
    const ProfileSection* found = FindSection(text, section);
    if (found == nullptr) return std::nullopt;
    std::vector<std::u16string> keys;
    for (const ProfileLine& line : found->lines) {
        if (!line.key) continue;
        const bool seen = std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return SameName(k, *line.key); });
        if (!seen) keys.push_back(*line.key);
    }
    return keys;
}

// Gives the reason for a refusal, or an empty string when everything would read back as it was
// written.
std::string UnstorableProfileText(std::u16string_view section, std::span<const ProfileEntry> entries) {
    static constexpr char16_t kBreaks[] = {u'\r', u'\n', u'\0'};
    // The length is given because the last character is NUL, which would otherwise be taken for
    // the end of the set.
    const std::u16string_view breaks(kBreaks, 3);
    if (section.empty() || HasAny(section, breaks) || HasAny(section, u"]") || BlankAtEnds(section)) {
        return "the section name cannot be stored";
    }
    for (const ProfileEntry& e : entries) {
        // Each of these would parse as something else: "[" opens a header, ";" a comment, and key
        // "a=b" with value "c" would come back as key "a" with value "b=c".
        if (e.key.empty() || HasAny(e.key, breaks) || HasAny(e.key, u"=") || e.key.front() == u'[' ||
            e.key.front() == u';' || BlankAtEnds(e.key)) {
            return "a key name cannot be stored";
        }
        if (HasAny(e.value, breaks) || BlankAtEnds(e.value)) return "a value cannot be stored";
    }
    return {};
}

// Edits the first section and the first key that match, the same ones FindProfileValue reads, so
// the new value is the one found afterwards.
void SetProfileValue(ProfileText& text, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value) {
    const std::string cr = text.lineEnd == "\r\n" ? "\r" : "";
    for (ProfileSection& s : text.sections) {
        if (!s.name || !SameName(*s.name, section)) continue;
        for (ProfileLine& line : s.lines) {
            if (line.key && SameName(*line.key, key)) {
                // The whole line is rebuilt, so it takes the caller's spelling of the key and
                // loses any spacing around the equals sign.
                line = {EntryLine(key, value) + cr, std::u16string(key), std::u16string(value)};
                return;
            }
        }
        // After the section's last key, ahead of the blank lines that part it from the next.
        auto at = s.lines.end();
        while (at != s.lines.begin() && IsBlank((at - 1)->raw)) --at;
        // Comments do not count as blank: after "a=1", "; note" and an empty line, the new key
        // lands between the note and the empty line.
        s.lines.insert(at, {EntryLine(key, value) + cr, std::u16string(key), std::u16string(value)});
        return;
    }
    const ProfileEntry entry{std::u16string(key), std::u16string(value)};
    text.sections.push_back(NewSection(section, std::span(&entry, 1), text.lineEnd));
}

// The old section's comments go with its keys, and the header takes the caller's spelling.
void ReplaceProfileSection(ProfileText& text, std::u16string_view section, std::span<const ProfileEntry> entries) {
    auto& all = text.sections;
    const auto same = [&](const ProfileSection& s) { return s.name && SameName(*s.name, section); };
    auto first = std::find_if(all.begin(), all.end(), same);
    if (first == all.end()) {
        all.push_back(NewSection(section, entries, text.lineEnd));
        return;
    }
    // The blank lines that parted the old section from the next one stay.
    std::vector<ProfileLine> gap;
    // Walking backwards and inserting at the front keeps the blank lines in order. They are copied
    // out before the section holding them is overwritten.
    for (auto line = first->lines.rbegin(); line != first->lines.rend() && IsBlank(line->raw); ++line) {
        gap.insert(gap.begin(), *line);
    }
    *first = NewSection(section, entries, text.lineEnd);
    first->lines.insert(first->lines.end(), gap.begin(), gap.end());
    // Later sections of the same name are dropped, so their old keys do not linger in the file.
    // The search starts after first, since the new section matches too.
    all.erase(std::remove_if(first + 1, all.end(), same), all.end());
}

}  // namespace quillmark::platform
