// The embedded asset directory: its rows, lookups by exact name, and image decoding.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "panel/AssetDirectory.h"
#include "tests/drawing/TestPng.h"

namespace quillmark {
namespace {

// Compares the embedded asset table with a hand-written list of names, then checks lookup by name
// and the ways a row's bytes become an image. The list is the reference for the table's order,
// which sorts as if the names were upper case: "cymbal_1.wav" comes before "c_scheda.PNG" because
// Y sorts below the underscore. The row numbers expected from FindAsset are indices into that
// order. A row may have no bytes when its file was not generated, so the tests that need real
// content step over such rows or skip.
constexpr const char* kNamesInOrder[kAssetCount] = {
    "AppIcon.ico",     "bass_drum.wav",      "BIN_off.PNG",           "BIN_onPNG.PNG",  "block_1.wav",
    "block_2.wav",     "bottone_off.PNG",    "bottone_on.PNG",        "charleston.wav", "clave.wav",
    "cymbal_1.wav",    "cymbal_2.wav",       "c_scheda.PNG",          "hole.PNG",       "mobile.PNG",
    "pannello sotto.PNG", "pannello_frontale.png", "pounch.PNG",      "PW_off.PNG",     "PW_on.PNG",
    "rolling_snare.wav", "rotary.PNG",       "slider.PNG",            "snare.wav",      "SW_off.PNG",
    "SW_on.PNG",       "timbal_1.wav",       "timbal_2.wav",          "triangle.wav",
};

TEST(AssetDirectory, HasTheTwentyNineNamesInTheirOrder) {
    // The array takes its length from kAssetCount, so a surplus name does not compile, and a
    // forgotten one leaves a null at the end that fails the comparison.
    for (int i = 0; i < kAssetCount; ++i) {
        ASSERT_NE(AssetDirectory[i].fileName, nullptr) << i;
        EXPECT_STREQ(AssetDirectory[i].fileName, kNamesInOrder[i]) << i;
    }
}

TEST(AssetDirectory, RowsHaveBytesExactlyWhenTheyHaveASize) {
    for (const EmbeddedAsset& row : AssetDirectory) {
        EXPECT_GE(row.size, 0) << row.fileName;
        // Comparing the two conditions catches both mismatches: bytes with size 0, and a size
        // without bytes.
        EXPECT_EQ(row.bytes == nullptr, row.size == 0) << row.fileName;
    }
}

// Most cases are near misses in case, spacing or length. The view of 12 bytes holds the 11 of
// "AppIcon.ico" plus a NUL, so a comparison that stopped at the NUL would wrongly find row 0.
TEST(FindAsset, MatchesWholeNamesByteForByte) {
    const struct {
        std::string_view name;
        int row;  // -1: not found
    } cases[] = {
        {"pannello_frontale.png", 16},
        {"pannello_frontale.PNG", -1},
        {"PANNELLO_FRONTALE.png", -1},
        {"pannello sotto.PNG", 15},
        {"pannello_sotto.PNG", -1},
        {"BIN_onPNG.PNG", 3},
        {"BIN_on.PNG", -1},
        {"AppIcon.ico", 0},
        {"AppIcon.ICO", -1},
        {"AppIcon", -1},
        {"AppIcon.icox", -1},
        {" AppIcon.ico", -1},
        {std::string_view("AppIcon.ico\0", 12), -1},
        {"triangle.wav", 28},
        {"triangle.WAV", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        const EmbeddedAsset* found = FindAsset(c.name);
        if (c.row < 0) {
            EXPECT_EQ(found, nullptr) << "\"" << c.name << "\"";
        } else {
            // The addresses are compared, so the result must be the table's own row and not a
            // copy.
            EXPECT_EQ(found, &AssetDirectory[c.row]) << "\"" << c.name << "\"";
        }
    }
}

TEST(DecodeImageCopy, DecodesAValidBlockAndLeavesItUnchanged) {
    const std::vector<uint8_t> png = testing::MakeSolidPng(5, 3, {9, 8, 7, 255});
    const std::vector<uint8_t> before = png;
    platform::ImagePtr image = DecodeImageCopy(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(platform::ImageWidth(image.get()), 5);
    EXPECT_EQ(platform::ImageHeight(image.get()), 3);
    EXPECT_EQ(png, before);
}

TEST(DecodeImageCopy, RefusesMissingAndDamagedBlocks) {
    std::vector<uint8_t> png = testing::MakeSolidPng(5, 3, {9, 8, 7, 255});
    const int32_t size = static_cast<int32_t>(png.size());
    EXPECT_EQ(DecodeImageCopy(nullptr, size), nullptr);
    EXPECT_EQ(DecodeImageCopy(png.data(), 0), nullptr);
    EXPECT_EQ(DecodeImageCopy(png.data(), -5), nullptr);
    EXPECT_EQ(DecodeImageCopy(png.data(), size - 1), nullptr) << "cut short";
    // The damage is done in place, so it must follow the checks that need an intact block. The
    // length stays right, which leaves the content as the only ground for refusal.
    png[40] ^= 0xFF;  // inside the pixel data
    EXPECT_EQ(DecodeImageCopy(png.data(), size), nullptr);
}

TEST(LoadEmbeddedImage, GivesNullForMissingNamesAndForRowsThatAreNoPicture) {
    EXPECT_EQ(LoadEmbeddedImage("missing.PNG"), nullptr);
    EXPECT_EQ(LoadEmbeddedImage("hole.png"), nullptr);
    EXPECT_EQ(LoadEmbeddedImage(""), nullptr);
    const EmbeddedAsset* recording = FindAsset("snare.wav");
    ASSERT_NE(recording, nullptr);
    // Without bytes a null result would say nothing about how a recording is handled.
    if (recording->size == 0) GTEST_SKIP() << "snare.wav is not generated in this build";
    EXPECT_EQ(LoadEmbeddedImage("snare.wav"), nullptr) << "a WAV row is a damaged picture";
}

// The pictures as the panel, the card and the icon use them: 8-bit RGBA PNGs of fixed size.
TEST(LoadEmbeddedImage, DecodesEveryPictureAtItsSize) {
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {
        {"BIN_off.PNG", 166, 166},         {"BIN_onPNG.PNG", 166, 166},       {"bottone_off.PNG", 178, 184},
        {"bottone_on.PNG", 178, 184},      {"c_scheda.PNG", 1246, 1580},      {"hole.PNG", 56, 56},
        {"mobile.PNG", 7995, 5183},        {"pannello sotto.PNG", 7325, 827}, {"pannello_frontale.png", 5904, 3472},
        {"pounch.PNG", 883, 2540},         {"PW_off.PNG", 158, 366},          {"PW_on.PNG", 158, 366},
        {"rotary.PNG", 284, 284},          {"slider.PNG", 61, 159},           {"SW_off.PNG", 142, 142},
        {"SW_on.PNG", 142, 142},
    };
    int decoded = 0;
    for (const auto& p : pictures) {
        const EmbeddedAsset* row = FindAsset(p.name);
        ASSERT_NE(row, nullptr) << p.name;
        if (row->size == 0) continue;  // not generated in this build
        // Guards the two direct reads below, at offsets 24 and 25.
        ASSERT_GT(row->size, 26) << p.name;
        // The 8-byte signature, chunk length, chunk type, width and height (4 bytes each) take up
        // 24 bytes, so the bit depth is at 24 and the colour type at 25.
        EXPECT_EQ(row->bytes[24], 8) << p.name << ": bits per channel";
        EXPECT_EQ(row->bytes[25], 6) << p.name << ": colour type RGBA";
        platform::ImagePtr image = LoadEmbeddedImage(p.name);
        ASSERT_NE(image, nullptr) << p.name;
        EXPECT_EQ(platform::ImageWidth(image.get()), p.width) << p.name;
        EXPECT_EQ(platform::ImageHeight(image.get()), p.height) << p.name;
        ++decoded;
    }
    if (decoded == 0) GTEST_SKIP() << "no picture is generated in this build";
}

// Size and a hash of every pixel: the big scenery pictures are compared one decode at a time.
std::string Fingerprint(const platform::Image* image) {
    // Cannot collide with a real fingerprint, which starts with the width's digits.
    if (image == nullptr) return "none";
    uint64_t hash = 14695981039346656037u;
    // FNV-1a steps taken over whole pixels instead of bytes. Multiplying after each XOR makes the
    // pixel order count, and the unsigned overflow simply wraps.
    for (const uint32_t pixel : platform::ReadPixels(image)) hash = (hash ^ pixel) * 1099511628211u;
    // The size is included because the same pixels in rows of another length, 2x8 against 4x4,
    // give the same hash.
    return std::to_string(platform::ImageWidth(image)) + "x" + std::to_string(platform::ImageHeight(image)) + " " +
           std::to_string(hash);
}

// The embedded decode (LoadEmbeddedImage) gives the same pixels as the general one.
TEST(LoadEmbeddedImage, EveryEmbeddedPictureDecodesAsAnyPngWould) {
    int pictures = 0;
    for (const EmbeddedAsset& asset : AssetDirectory) {
        const std::string_view name = asset.fileName;
        if (asset.bytes == nullptr || (!name.ends_with(".PNG") && !name.ends_with(".png"))) continue;
        ++pictures;
        // Only the text is kept: the decoded image is released at the end of this statement,
        // before the second decode starts. The largest picture has 7995 x 5183, about 41 million
        // pixels.
        const std::string general =
            Fingerprint(platform::DecodePng(asset.bytes, static_cast<std::size_t>(asset.size)).get());
        // Two failed decodes would both read "none" and pass as equal.
        ASSERT_NE(general, "none") << name;
        EXPECT_EQ(Fingerprint(LoadEmbeddedImage(name).get()), general) << name;
    }
    // The name list holds 16 pictures, so a row passed over for want of bytes shows up here.
    EXPECT_EQ(pictures, 16) << "every embedded picture was compared";
}

}  // namespace
}  // namespace quillmark
