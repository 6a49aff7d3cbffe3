// The settings file's reader. Properties: any bytes parse; writing the parse back gives the
// same bytes (a missing last line end added), so no line is ever lost; after a section is
// replaced it holds exactly the new keys and values, while the other sections read as before;
// a byte-order mark in front is kept and reads as nothing.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/ProfileText.h"

namespace {

using namespace quillmark::platform;

void Check(bool holds) {
    if (!holds) std::abort();
}

constexpr std::u16string_view kReplaced = u"DEVICE:Fuzz Pad";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ProfileText text = ParseProfileText(bytes);
    std::string expected(bytes);
    if (!expected.empty() && expected.back() != '\n') expected += '\n';
    Check(ProfileTextBytes(text) == expected);

    const std::optional<std::u16string> device = FindProfileValue(text, u"GENERAL", u"LastMidiDevice");
    const std::optional<std::vector<std::u16string>> generalKeys = FindProfileKeys(text, u"general");
    for (const std::u16string& key : generalKeys.value_or(std::vector<std::u16string>{})) {
        Check(FindProfileValue(text, u"GENERAL", key).has_value());
    }

    // A byte-order mark in front (one only: a second is text) is written back and changes
    // nothing that is read.
    if (!bytes.starts_with(kByteOrderMark)) {
        std::string markedBytes = std::string(kByteOrderMark) + std::string(bytes);
        const ProfileText marked = ParseProfileText(markedBytes);
        if (markedBytes.back() != '\n') markedBytes += '\n';
        Check(ProfileTextBytes(marked) == markedBytes);
        Check(FindProfileValue(marked, u"GENERAL", u"LastMidiDevice") == device);
        Check(FindProfileKeys(marked, u"GENERAL") == generalKeys);
    }

    const std::vector<ProfileEntry> entries{{u"rotary_002", u"0,7"}, {u"SW_007", u"15,127"}};
    Check(UnstorableProfileText(kReplaced, entries).empty());
    ReplaceProfileSection(text, kReplaced, entries);
    const ProfileText reread = ParseProfileText(ProfileTextBytes(text));
    Check(FindProfileKeys(reread, u"device:fuzz pad") == std::vector<std::u16string>{u"rotary_002", u"SW_007"});
    Check(FindProfileValue(reread, kReplaced, u"sw_007") == u"15,127");
    Check(FindProfileValue(reread, u"GENERAL", u"LastMidiDevice") == device);
    Check(FindProfileKeys(reread, u"GENERAL") == generalKeys);
    return 0;
}
