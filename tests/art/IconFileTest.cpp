// The icon file: an ICO directory of seven 32-bit images, each a PNG of its stated size.

#include <gtest/gtest.h>

#include "tests/art/ArtFiles.h"

namespace quillmark::art_test {
namespace {

// The index is unchecked, so callers must first make sure that the bytes exist. Bytes 20 00 read
// as 32.
uint32_t Little16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t Little32(const std::vector<uint8_t>& b, size_t at) { return Little16(b, at) | Little16(b, at + 2) << 16; }

TEST(IconFile, DirectoryListsSevenPngImagesOfTheStandardSizes) {
    const std::vector<uint8_t> ico = ReadBytes(AssetPath("AppIcon.ico"));
    // Fatal, as the header reads below need these six bytes. The later size check does the same
    // for the directory: 6 + 16 * 7 = 118 bytes.
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(Little16(ico, 0), 0u) << "reserved";
    EXPECT_EQ(Little16(ico, 2), 1u) << "type 1 is an icon";
    const uint32_t count = Little16(ico, 4);
    ASSERT_EQ(count, 7u);
    ASSERT_GE(ico.size(), 6u + 16u * count);

    const uint32_t sizes[] = {16, 24, 32, 48, 64, 128, 256};
    // Starts at the end of the directory, 118, so the first payload cannot overlap it. Payloads
    // must follow in directory order; gaps between them are accepted.
    uint32_t previousEnd = 6 + 16 * count;
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const size_t entry = 6 + 16 * i;
        // One byte cannot hold 256, so the format stores that side as 0.
        const uint32_t width = ico[entry] == 0 ? 256 : ico[entry];
        const uint32_t height = ico[entry + 1] == 0 ? 256 : ico[entry + 1];
        EXPECT_EQ(width, sizes[i]);
        EXPECT_EQ(height, sizes[i]);
        EXPECT_EQ(ico[entry + 2], 0) << "colour count";
        EXPECT_EQ(ico[entry + 3], 0) << "reserved";
        EXPECT_EQ(Little16(ico, entry + 4), 1u) << "planes";
        EXPECT_EQ(Little16(ico, entry + 6), 32u) << "bits per pixel";
        const uint32_t bytes = Little32(ico, entry + 8);
        const uint32_t offset = Little32(ico, entry + 12);
        ASSERT_GT(bytes, 0u);
        // The sum is taken in 64 bits because a large offset plus a length could wrap in 32 bits
        // and seem to fit.
        ASSERT_LE(static_cast<uint64_t>(offset) + bytes, ico.size()) << "payload runs past the file";
        EXPECT_GE(offset, previousEnd) << "payloads overlap the directory or each other";
        previousEnd = offset + bytes;

        // The bounds were proved above, and passing only this payload's length keeps the parser
        // out of the next image.
        const PngHeader png = ParsePngHeader(ico.data() + offset, bytes);
        ASSERT_TRUE(png.valid) << "payload is not a PNG";
        EXPECT_EQ(png.width, sizes[i]);
        EXPECT_EQ(png.height, sizes[i]);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.colourType, 6);
    }
    EXPECT_EQ(previousEnd, ico.size()) << "bytes after the last image";
}

}  // namespace
}  // namespace quillmark::art_test
