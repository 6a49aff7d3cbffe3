/*
 * Pins down how card values look as text: floats written with six decimals, floats and 32-bit
 * integers read from the start of a text, and lists split at commas. The parsers return an empty
 * optional when no number leads the text or the number is out of range, so a missing value and a
 * zero stay apart. Two more tests convert between UTF-8 and UTF-16, where malformed text is
 * refused rather than repaired. The tests walk tables of cases, and the parser and list tests
 * print a failing input in quotes so that blanks show.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cards/CardValues.h"
#include "cards/Utf8.h"

namespace quillmark {
namespace {

TEST(CardValues, FloatsAreWrittenWithSixDecimals) {
    // The sixth decimal is rounded, not cut: 0.0000006 becomes 0.000001 while 0.0000004 becomes 0,
    // so differences that small are lost once written.
    const std::pair<float, const char*> cases[] = {
        {1.0f, "1.000000"}, {0.42f, "0.420000"}, {5.0f, "5.000000"}, {0.0f, "0.000000"},
        {200.0f, "200.000000"}, {0.1f, "0.100000"}, {1.0f / 3.0f, "0.333333"},
        {0.0000004f, "0.000000"}, {0.0000006f, "0.000001"}, {-0.25f, "-0.250000"},
        {0.58f, "0.580000"}, {0.92f, "0.920000"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(FormatCardFloat(value), text) << value;
}

TEST(CardValues, FloatParsingTakesTheLongestNumberPrefix) {
    struct Case { const char* text; std::optional<float> value; };
    // An exponent counts only if digits follow it, so "1e" reads as 1. "0e-50" is exactly zero and
    // passes, while "1e-50" is nonzero but too small and is refused. Infinity passes too, so a
    // parsed value may still lie outside the range of its field.
    const Case cases[] = {
        {"0.5", 0.5f}, {"0.5 abc", 0.5f}, {"  \t0.25", 0.25f}, {"+1.5", 1.5f}, {"-2", -2.0f},
        {".5", 0.5f}, {"5.", 5.0f}, {"1e2", 100.0f}, {"1e", 1.0f}, {"2.5x", 2.5f},
        {"1,5", 1.0f},                      // "," is no decimal separator here
        {"0x10", 0.0f},                     // decimal only: the number is the "0"
        {"1.7\r", 1.7f},
        {"", std::nullopt}, {"abc", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt},
        {"+-1", std::nullopt}, {"--1", std::nullopt}, {". 5", std::nullopt},
        {"1e39", std::nullopt},             // beyond float: a range error
        {"1e-40", std::nullopt},            // below a normal float: a range error as well
        {"1e-50", std::nullopt},
        {"3.4e38", 3.4e38f},
        {"0e-50", 0.0f},
        {"nan", std::nullopt},              // a NaN level would poison the mix
        {"inf", std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCardFloat(c.text), c.value) << '"' << c.text << '"';
}

TEST(CardValues, UnsignedParsingWrapsNegativesAndRefusesBeyond32Bits) {
    struct Case { const char* text; std::optional<uint32_t> value; };
    // The range check looks at the digits before the sign is applied: 5 fits, so "-5" wraps to
    // 4294967296 - 5 = 4294967291, but "-4294967296" is refused although wrapping it would give 0.
    const Case cases[] = {
        {"12", 12u}, {" 16", 16u}, {"+9", 9u}, {"13abc", 13u}, {"007", 7u},
        {"-5", 4294967291u}, {"-0", 0u}, {"4294967295", 4294967295u},
        {"4294967296", std::nullopt}, {"99999999999999999999999", std::nullopt},
        {"-4294967296", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"- 5", std::nullopt}, {"5.9", 5u},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCardUnsigned(c.text), c.value) << '"' << c.text << '"';
}

TEST(CardValues, IntegerParsingKeepsToSigned32Bits) {
    struct Case { const char* text; std::optional<int32_t> value; };
    const Case cases[] = {
        {"0", 0}, {"1", 1}, {"9", 9}, {"-2", -2}, {" +3x", 3},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"x1", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCardInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(CardValues, ListsSplitAtEveryCommaButTheLast) {
    using Items = std::vector<std::string_view>;
    struct Case { const char* value; Items items; };
    // A comma ends an item, and text after the last comma makes another item only if there is
    // some. So "1,0,," gives "1", "0" and the empty item between the last two commas.
    const Case cases[] = {
        {"", {}},
        {"1", {"1"}},
        {"1,0", {"1", "0"}},
        {"1,0,", {"1", "0"}},               // one trailing comma adds nothing
        {"1,,0", {"1", "", "0"}},
        {",1", {"", "1"}},
        {",", {""}},
        {"1,0,,", {"1", "0", ""}},
        {" 1 , 0", {" 1 ", " 0"}},          // items are kept as they are
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCardList(c.value), c.items) << '"' << c.value << '"';
}

TEST(Utf8, ConvertsBothWaysIncludingSurrogatePairs) {
    // The four characters take 1, 2, 3 and 4 bytes in UTF-8. The last one takes two UTF-16 units,
    // so 5 units stand against 10 bytes.
    const std::u16string text = u"A\u00e9\u20ac\U0001F941";
    const std::string bytes = "A\xc3\xa9\xe2\x82\xac\xf0\x9f\xa5\x81";
    EXPECT_EQ(Utf16ToUtf8(text), bytes);
    EXPECT_EQ(Utf8ToUtf16(bytes), text);
    // The explicit length of 3 keeps the zero inside the text; a conversion that stopped at a zero
    // would return only "a".
    EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(Utf8, RefusesMalformedInput) {
    const char* invalid[] = {
        "\x80", "a\xbf", "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf",  // overlong
        "\xed\xa0\x80", "\xed\xbf\xbf",                                            // surrogates
        "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff", "\xfe",                    // beyond U+10FFFF
        "\xc3", "\xe2\x82", "\xf0\x9f\xa5", "\xc3\x28", "\xe2\x28\xac",            // cut or broken
    };
    // The inputs are passed as C strings, so a case holding a zero byte would be cut there and
    // would need an explicit length as above.
    for (const char* bytes : invalid) EXPECT_FALSE(Utf8ToUtf16(bytes)) << ::testing::PrintToString(bytes);
    EXPECT_FALSE(Utf16ToUtf8(u"a\xd800"));
    EXPECT_FALSE(Utf16ToUtf8(u"\xdc00z"));
    // A high surrogate needs a low one directly after it. The first unit is followed by another
    // high one, so the whole text is refused although a valid pair comes next.
    EXPECT_FALSE(Utf16ToUtf8(std::u16string{0xD83D, 0xD83D, 0xDD41}));
}

}  // namespace
}  // namespace quillmark
