// The PNG reader: every colour type gives the pixels cairo's own reader gives. What it
// refuses is tested on every build in PngRefusalTest.cpp; this file runs on Linux only.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "panel/AssetDirectory.h"
#include "platform/Drawing.h"
#include "platform/cairo/PngReader.h"
#include "tests/drawing/TestPng.h"
#include "tests/support/CairoReaderPixels.h"

namespace quillmark {
namespace {

using Bytes = std::vector<uint8_t>;

// Compares the platform's PNG decoder with cairo's own reader, pixel for pixel. WritePicture has
// libpng encode a generated picture into memory through the two callbacks, with Written as the
// growing buffer. ExpectSameAsCairo then decodes the same bytes both ways and compares size and
// pixels. The test runs this over a table of colour types and over some of the panel's embedded
// images.
struct Written {
    Bytes bytes;
};

// libpng hands over the file piece by piece. The io pointer is the Written given to
// png_set_write_fn, and appending keeps the pieces in file order.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Written*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}

// Memory needs no flushing, but the callback must still be given: with a null one libpng falls
// back to its own flush, which expects the io pointer to be a FILE.
void NoFlush(png_structp) {}

// A picture of the given colour type and depth with varied pixels, written by libpng.
Bytes WritePicture(int width, int height, int colourType, int depth, bool interlaced, bool withTrns) {
    Written out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // The caller gets an empty byte vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i) {
            // The steps keep each channel within a byte and make all sixteen entries differ: entry
            // 15 is 255, 60, 105.
            palette[i] = {static_cast<png_byte>(i * 17), static_cast<png_byte>(255 - i * 13), static_cast<png_byte>(i * 7)};
        }
        png_set_PLTE(png, info, palette, 16);
    }
    if (withTrns) {
        png_byte alphas[16];
        // The alphas run from 0 to 240, so the first entry is fully transparent and the others are
        // translucent.
        for (int i = 0; i < 16; ++i) alphas[i] = static_cast<png_byte>(i * 16);
        png_color_16 key{};
        key.gray = 1;
        key.red = key.green = key.blue = 1;
        png_set_tRNS(png, info, colourType == PNG_COLOR_TYPE_PALETTE ? alphas : nullptr,
                     colourType == PNG_COLOR_TYPE_PALETTE ? 16 : 0, &key);
    }
    png_write_info(png, info);
    // The row size follows from type and depth: 13 pixels take 2 bytes at 1 bit, and 104 as 16-bit
    // RGBA.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<Bytes> rows(static_cast<std::size_t>(height), Bytes(rowBytes));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y) {
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const unsigned v = static_cast<unsigned>(y * 37 + static_cast<int>(i) * 11 + (y * static_cast<int>(i)) % 7);
            // An 8-bit palette index is a whole byte, so it is reduced to the sixteen entries that
            // exist. At 4 bits each half byte is in range already. For y = 2 and i = 3 the sum is
            // 74 + 33 + 6 = 113, which becomes index 1.
            rows[y][i] = static_cast<uint8_t>(colourType == PNG_COLOR_TYPE_PALETTE && depth == 8 ? v % 16 : v);
        }
        rowPointers.push_back(rows[y].data());
    }
    // It is given all rows at once because an interlaced picture is written in several passes over
    // them.
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

void ExpectSameAsCairo(const Bytes& png, const std::string& what) {
    const testing::CairoReaderPicture want = testing::ReadWithCairo(png.data(), png.size());
    // Without this check two failed decodes could look equal. A fatal failure only leaves this
    // helper, so the caller's loop goes on to the next picture.
    ASSERT_FALSE(want.pixels.empty()) << what;
    platform::ImagePtr image = platform::DecodePng(png.data(), png.size());
    ASSERT_NE(image, nullptr) << what;
    EXPECT_EQ(platform::ImageWidth(image.get()), want.width) << what;
    EXPECT_EQ(platform::ImageHeight(image.get()), want.height) << what;
    EXPECT_EQ(platform::ReadPixels(image.get()), want.pixels) << what;
}

TEST(PngReader, EveryColourTypeGivesCairosPixels) {
    const struct {
        const char* what;
        int colourType, depth;
        bool interlaced, trns;
    } kinds[] = {
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 8-bit with a transparent value", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false, false},
        {"palette 8-bit with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16, false, false},
        {"RGBA 8-bit interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    };
    for (const auto& k : kinds) {
        // The odd width leaves the last byte of a row partly used at low depths: 13 pixels of 4
        // bits fill six and a half bytes.
        const Bytes png = WritePicture(13, 7, k.colourType, k.depth, k.interlaced, k.trns);
        ExpectSameAsCairo(png, k.what);
    }
    for (const char* name : {"hole.PNG", "slider.PNG", "rotary.PNG", "SW_on.PNG", "BIN_onPNG.PNG"}) {
        const EmbeddedAsset* asset = FindAsset(name);
        ASSERT_NE(asset, nullptr) << name;
        ExpectSameAsCairo(Bytes(asset->bytes, asset->bytes + asset->size), name);
    }
}

// Opaque pixels are converted eight at a time and big pictures get pixels of their own
// mapping: rows of opaque runs broken by one translucent pixel at every place in a run, and a
// width that leaves a tail, and the biggest embedded plate the tests can afford, all give
// cairo's pixels.
TEST(PngReader, OpaqueRunsAndBigPicturesGiveCairosPixels) {
    constexpr int kWidth = 8 * 9 + 5, kHeight = 10;
    std::vector<testing::Rgba> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Run k of row y has its translucent pixel at (k + y) % 9: place 8 means none.
            const bool translucent = x / 8 < 9 && x % 8 == (x / 8 + y) % 9;
            pixels.push_back({uint8_t(x * 7 + y), uint8_t(255 - x * 3), uint8_t(y * 25), uint8_t(translucent ? 3 * x : 255)});
        }
    }
    ExpectSameAsCairo(testing::MakePng(kWidth, kHeight, pixels), "opaque runs");
    const EmbeddedAsset* plate = FindAsset("pannello sotto.PNG");
    ASSERT_NE(plate, nullptr);
    const auto be32 = [&](std::size_t at) {
        return uint64_t{plate->bytes[at]} << 24 | uint64_t{plate->bytes[at + 1]} << 16 |
               uint64_t{plate->bytes[at + 2]} << 8 | plate->bytes[at + 3];
    };
    ASSERT_GE(4 * be32(16) * be32(20), uint64_t{16} << 20) << "no longer big enough for a mapping of its own";
    ExpectSameAsCairo(Bytes(plate->bytes, plate->bytes + plate->size), "the lower plate");
}

// The embedded files' decode skips zlib's checksum and nothing else: a picture whose
// checksum is wrong decodes there, with the same pixels, and only there.
TEST(PngReader, OnlyTheEmbeddedDecodeSkipsTheStreamChecksum) {
    std::vector<testing::Rgba> pixels;
    for (int i = 0; i < 5 * 3; ++i) pixels.push_back({uint8_t(40 * i), uint8_t(255 - 9 * i), 7, uint8_t(17 * i)});
    const Bytes good = testing::MakePng(5, 3, pixels);
    const platform::ImagePtr reference = platform::DecodePng(good.data(), good.size());
    ASSERT_NE(reference, nullptr);

    // The checksum closes the IDAT payload; its chunk's CRC is made right again.
    Bytes damaged = good;
    const std::size_t idat = std::string(damaged.begin(), damaged.end()).find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | damaged[idat - 4 + static_cast<std::size_t>(i)];
    damaged[idat + 4 + length - 1] ^= 0x01;
    const uint32_t crc = testing::Crc32(damaged.data() + idat, 4 + length);
    for (int i = 0; i < 4; ++i) damaged[idat + 4 + length + static_cast<std::size_t>(i)] = uint8_t(crc >> (24 - 8 * i));

    EXPECT_EQ(platform::DecodePng(damaged.data(), damaged.size()), nullptr);
    const platform::ImagePtr embedded = platform::DecodeEmbeddedPng(damaged.data(), damaged.size());
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(platform::ReadPixels(embedded.get()), platform::ReadPixels(reference.get()));
    // Cut short it is refused by both: the checks of the data themselves stay.
    EXPECT_EQ(platform::DecodeEmbeddedPng(damaged.data(), damaged.size() - 20), nullptr);
}

}  // namespace
}  // namespace quillmark
