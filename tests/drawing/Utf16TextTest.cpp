#include <gtest/gtest.h>

#include <string>

#include "platform/common/Utf16Text.h"

namespace quillmark::platform {
namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    std::size_t validPrefix;  // bytes before the first fault
};

// Valid text both ways; what the toolkits hand back may be anything, so each bad sequence
// costs one replacement character per byte and the rest of the text survives.
TEST(Utf16Text, ConvertsEachWayAndReplacesWhatIsNotText) {
    const Utf8Case cases[] = {
        {"ascii", "Bossa 1", u"Bossa 1", 7},
        {"two and three bytes", "M\xC3\xBCller \xE2\x82\xAC", u"M\u00FCller \u20AC", 11},
        {"four bytes become a pair", "\xF0\x9F\xA5\x81", u"\U0001F941", 4},
        {"a stray continuation byte", "a\x80" "b", u"a\uFFFDb", 1},
        {"a cut sequence at the end", "ab\xE2\x82", u"ab\uFFFD\uFFFD", 2},
        {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD", 0},
        {"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
        {"a NUL is text", std::string("a\0b", 3), std::u16string(u"a\0b", 3), 3},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(ValidUtf8Prefix(c.utf8), c.validPrefix) << c.name;
        if (c.utf16.find(u'\uFFFD') == std::u16string::npos) {
            EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
        }
    }
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");  // a lone surrogate
}

}  // namespace
}  // namespace quillmark::platform
