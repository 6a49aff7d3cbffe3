// Files a decoder must refuse, on every build: those that ask it for more than they hold,
// cut or damaged ones; and what it keeps of a file whose optional parts are damaged.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Drawing.h"
#include "platform/common/PngChunks.h"
#include "tests/drawing/TestPng.h"

namespace quillmark {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::PngLimits;

// The signature and header of a picture, a chunk, then the rest of the picture.
Bytes WithChunkAfterHeader(const Bytes& picture, const Bytes& chunk) {
    Bytes png(picture.begin(), picture.begin() + 33);
    png.insert(png.end(), chunk.begin(), chunk.end());
    png.insert(png.end(), picture.begin() + 33, picture.end());
    return png;
}

// The signature, a chunk, then the picture's chunks from its header on.
Bytes WithChunkBeforeHeader(const Bytes& picture, const Bytes& chunk) {
    Bytes png(picture.begin(), picture.begin() + 8);
    png.insert(png.end(), chunk.begin(), chunk.end());
    png.insert(png.end(), picture.begin() + 8, picture.end());
    return png;
}

Bytes Chunk(const char type[4], const Bytes& data) {
    Bytes chunk;
    testing::PutChunk(chunk, type, data);
    return chunk;
}

// IHDR of the given size followed by one chunk and IEND; the chunk's length field may lie.
Bytes Header(uint32_t width, uint32_t height) {
    Bytes header;
    testing::PutU32BigEndian(header, width);
    testing::PutU32BigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    testing::PutChunk(png, "IHDR", header);
    return png;
}

Bytes WithDeclaredLength(Bytes png, const char type[4], uint32_t declared, std::size_t present) {
    testing::PutU32BigEndian(png, declared);
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), present, 'x');
    return png;
}

Bytes SmallIdat(Bytes png) {
    // A valid zlib stream of a few bytes: far too little for a large picture.
    testing::PutChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    testing::PutChunk(png, "IEND", {});
    return png;
}

TEST(PngReader, RefusesFilesThatAskForMoreThanTheyHold) {
    const struct {
        const char* what;
        Bytes png;
    } cases[] = {
        {"text chunk declaring 1.6 GB", WithDeclaredLength(Header(16, 16), "tEXt", 1600000000u, 64)},
        {"unknown chunk declaring 1.6 GB", WithDeclaredLength(Header(16, 16), "quIz", 1600000000u, 64)},
        {"pixel data declaring 1.6 GB", WithDeclaredLength(Header(16, 16), "IDAT", 1600000000u, 64)},
        {"text chunk declaring 2 GB whose first bytes are a picture's chunks", [] {
             // The library skips a chunk it cannot buffer by reading its payload as chunks.
             const Bytes picture = testing::MakeSolidPng(16, 16, {1, 2, 3, 255});
             Bytes png = WithDeclaredLength(Header(16, 16), "tEXt", 2018793472u, 0);
             png.insert(png.end(), picture.begin() + 33, picture.end());
             return png;
         }()},
        {"256 MiB of pixels in a header", SmallIdat(Header(8192, 8192))},
        {"wider than the limit", SmallIdat(Header(PngLimits::kMaxSide + 1, 1))},
        {"taller than the limit", SmallIdat(Header(1, PngLimits::kMaxSide + 1))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::DecodePng(c.png.data(), c.png.size()), nullptr) << c.what;
    }
}

// A comment the decoder can buffer leaves the picture as it is; one byte more refuses the file.
TEST(PngReader, CommentsUpToTheChunkLimitAreRead) {
    const Bytes plain = testing::MakeSolidPng(3, 2, {9, 8, 7, 255});
    const auto withComment = [&](std::size_t length) {
        Bytes text(length, 'a');
        text[7] = 0;  // keyword "aaaaaaa"
        return WithChunkAfterHeader(plain, Chunk("tEXt", text));
    };
    const Bytes fits = withComment(PngLimits::kMaxChunkBytes - 1);  // the library adds one byte
    platform::ImagePtr image = platform::DecodePng(fits.data(), fits.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(platform::ReadPixel(image.get(), 2, 1), 0xFF090807u);
    const Bytes over = withComment(PngLimits::kMaxChunkBytes);
    EXPECT_EQ(platform::DecodePng(over.data(), over.size()), nullptr);
}

// A transparent-colour chunk is optional: with a broken checksum it is dropped and the picture
// stays opaque; a chunk whose type is not four letters breaks the file.
TEST(PngReader, DropsDamagedOptionalChunksAndRefusesBadChunkTypes) {
    const Bytes picture = testing::MakePng(2, 1, {{10, 20, 30, 0}, {40, 50, 60, 0}}, false);
    const Bytes key = Chunk("tRNS", {0, 10, 0, 20, 0, 30});  // the first pixel's colour
    const Bytes withKey = WithChunkAfterHeader(picture, key);
    platform::ImagePtr keyed = platform::DecodePng(withKey.data(), withKey.size());
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(platform::ReadPixel(keyed.get(), 0, 0), 0u) << "the keyed colour is transparent";
    EXPECT_EQ(platform::ReadPixel(keyed.get(), 1, 0), 0xFF28323Cu);

    Bytes damagedKey = key;
    damagedKey.back() ^= 0x01;
    const Bytes damaged = WithChunkAfterHeader(picture, damagedKey);
    platform::ImagePtr opaque = platform::DecodePng(damaged.data(), damaged.size());
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(platform::ReadPixel(opaque.get(), 0, 0), 0xFF0A141Eu) << "the damaged key is ignored";

    const Bytes badType = WithChunkAfterHeader(picture, Chunk("tRN\xCF", {0, 10, 0, 20, 0, 30}));
    EXPECT_EQ(platform::DecodePng(badType.data(), badType.size()), nullptr);
    const Bytes badCritical = WithChunkAfterHeader(picture, [] {
        Bytes chunk = Chunk("PLTE", {1, 2, 3});
        chunk.back() ^= 0x01;
        return chunk;
    }());
    EXPECT_EQ(platform::DecodePng(badCritical.data(), badCritical.size()), nullptr) << "a required chunk's checksum";
}

// What the checks hand on to a lenient decoder decodes to what the file itself gives, and
// files whose sizes or chunks lie are stopped by the checks alone.
TEST(PngChecks, HandOnWhatTheDecoderReadsAndStopWhatLies) {
    const Bytes picture = testing::MakePng(2, 1, {{10, 20, 30, 0}, {40, 50, 60, 0}}, false);
    Bytes damagedKey = Chunk("tRNS", {0, 10, 0, 20, 0, 30});
    damagedKey.back() ^= 0x01;
    Bytes trailing = picture;
    trailing.insert(trailing.end(), {1, 2, 3});
    // libpng reads past unknown optional chunks ahead of the header, damaged or not; the
    // checks leave them out.
    const Bytes unknown = Chunk("quIz", {1, 2, 3});
    Bytes damagedUnknown = unknown;
    damagedUnknown.back() ^= 0x01;
    for (const Bytes& png : {picture, WithChunkAfterHeader(picture, damagedKey), trailing,
                             WithChunkBeforeHeader(picture, unknown), WithChunkBeforeHeader(picture, damagedUnknown)}) {
        const std::vector<unsigned char> checked = platform::CheckedPngBytes(png.data(), png.size());
        ASSERT_FALSE(checked.empty());
        platform::ImagePtr direct = platform::DecodePng(png.data(), png.size());
        ASSERT_NE(direct, nullptr);
        platform::ImagePtr handedOn = platform::DecodePng(checked.data(), checked.size());
        ASSERT_NE(handedOn, nullptr);
        EXPECT_EQ(platform::ReadPixels(handedOn.get()), platform::ReadPixels(direct.get()));
    }
    EXPECT_EQ(platform::CheckedPngBytes(trailing.data(), trailing.size()).size(), picture.size()) << "cut at IEND";

    const Bytes lies[] = {
        WithDeclaredLength(Header(16, 16), "tEXt", 1600000000u, 64),
        SmallIdat(Header(8192, 8192)),
        SmallIdat(Header(PngLimits::kMaxSide + 1, 1)),
        Bytes(picture.begin(), picture.end() - 12),  // no IEND
    };
    for (const Bytes& png : lies) EXPECT_TRUE(platform::CheckedPngBytes(png.data(), png.size()).empty());
    EXPECT_TRUE(platform::CheckedPngBytes(nullptr, 10).empty());
}

}  // namespace
}  // namespace quillmark
