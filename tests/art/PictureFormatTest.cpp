// Every panel picture is an 8-bit RGBA PNG of exactly the size its layout row and the
// asset directory give it.

#include <gtest/gtest.h>

#include <string>

#include "tests/art/ArtFiles.h"

namespace quillmark::art_test {
namespace {

struct PictureSize {
    const char* name;
    uint32_t width;
    uint32_t height;
};

const PictureSize kPictures[] = {
    {"BIN_off.PNG", 166, 166},          {"BIN_onPNG.PNG", 166, 166},
    {"bottone_off.PNG", 178, 184},      {"bottone_on.PNG", 178, 184},
    {"c_scheda.PNG", 1246, 1580},       {"hole.PNG", 56, 56},
    {"mobile.PNG", 7995, 5183},         {"pannello sotto.PNG", 7325, 827},
    {"pannello_frontale.png", 5904, 3472}, {"pounch.PNG", 883, 2540},
    {"PW_off.PNG", 158, 366},           {"PW_on.PNG", 158, 366},
    {"rotary.PNG", 284, 284},           {"slider.PNG", 61, 159},
    {"SW_off.PNG", 142, 142},           {"SW_on.PNG", 142, 142},
};

// Holds no state; gtest runs the test body once for each row of kPictures.
class PictureFormat : public ::testing::TestWithParam<PictureSize> {};

TEST_P(PictureFormat, IsEightBitRgbaOfItsTableSize) {
    const PictureSize& expected = GetParam();
    const std::vector<uint8_t> bytes = ReadBytes(AssetPath(expected.name));
    // Checked before parsing, so a missing file is reported as such and not as a bad header.
    ASSERT_FALSE(bytes.empty()) << "not generated: " << expected.name;
    const PngHeader header = ParsePngHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(header.valid) << "not a PNG starting with IHDR";
    EXPECT_EQ(header.width, expected.width);
    EXPECT_EQ(header.height, expected.height);
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, 6) << "colour type 6 is RGBA";
    EXPECT_EQ(header.interlace, 0);
}

// gtest accepts only letters, digits and underscores in these names, and they must be unique.
// "pannello sotto.PNG" becomes "pannello_sotto_PNG"; a new row must not collapse into a name
// already used.
std::string TestName(const ::testing::TestParamInfo<PictureSize>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // The cast matters because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Panel, PictureFormat, ::testing::ValuesIn(kPictures), TestName);

TEST(PngHeaderReader, RefusesWhatIsNotAPngHeader) {
    std::vector<uint8_t> bytes = ReadBytes(AssetPath("hole.PNG"));
    // More than 33 bytes guarantees that the cut at 32 and the damaged positions 1 and 12 lie
    // inside the file.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_TRUE(ParsePngHeader(bytes.data(), bytes.size()).valid);
    EXPECT_FALSE(ParsePngHeader(bytes.data(), 32).valid) << "cut inside IHDR";
    std::vector<uint8_t> damaged = bytes;
    damaged[1] = 'J';
    EXPECT_FALSE(ParsePngHeader(damaged.data(), damaged.size()).valid) << "wrong signature";
    // A fresh copy, so the signature is whole again and only the chunk type can cause the refusal.
    // Byte 12 is the first letter of IHDR, after 8 signature and 4 length bytes.
    damaged = bytes;
    damaged[12] = 'X';
    EXPECT_FALSE(ParsePngHeader(damaged.data(), damaged.size()).valid) << "first chunk not IHDR";
}

}  // namespace
}  // namespace quillmark::art_test
