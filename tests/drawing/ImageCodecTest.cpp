// Decoding PNG bytes into premultiplied images, and writing images back out.

#include <gtest/gtest.h>

#include <string>

#include "platform/Drawing.h"
#include "tests/drawing/PixelHelpers.h"
#include "tests/drawing/TestPng.h"
#include "tests/files/TempFolder.h"

namespace quillmark {
namespace {

using platform::DecodePng;
using testing::MakePng;
using testing::Rgba;

TEST(PngDecode, GivesSizeAndPremultipliedPixelsInRowOrder) {
    // Input is straight RGBA, while ReadPixel returns premultiplied ARGB, so the expected values
    // differ in channel order as well as in scale.
    const std::vector<Rgba> pixels{
        {200, 100, 50, 128}, {255, 0, 0, 255}, {0, 0, 0, 0},
        {0, 255, 0, 255},    {0, 0, 255, 64},  {255, 255, 255, 255},
    };
    const std::vector<uint8_t> png = MakePng(3, 2, pixels);
    platform::ImagePtr image = DecodePng(png.data(), png.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(platform::ImageWidth(image.get()), 3);
    EXPECT_EQ(platform::ImageHeight(image.get()), 2);

    // Colour channels are stored multiplied by alpha: 200 × 128 / 255 ≈ 100, and so on.
    EXPECT_PRED3(testing::Near, platform::ReadPixel(image.get(), 0, 0), 0x80643219u, 1);
    EXPECT_EQ(platform::ReadPixel(image.get(), 1, 0), 0xFFFF0000u);
    EXPECT_EQ(platform::ReadPixel(image.get(), 2, 0), 0x00000000u);
    EXPECT_EQ(platform::ReadPixel(image.get(), 0, 1), 0xFF00FF00u);
    // Blue 255 at alpha 64 becomes 64, or 0x40. The tolerance of 1 leaves room for different
    // rounding in the multiplication; pixels with alpha 0 or 255 need none and are compared
    // exactly.
    EXPECT_PRED3(testing::Near, platform::ReadPixel(image.get(), 1, 1), 0x40000040u, 1);
    EXPECT_EQ(platform::ReadPixel(image.get(), 2, 1), 0xFFFFFFFFu);

    const std::vector<uint32_t> all = platform::ReadPixels(image.get());
    ASSERT_EQ(all.size(), 6u);
    // Index 3 is row 1, column 0 of a picture three pixels wide, which shows that rows follow each
    // other without gaps.
    EXPECT_EQ(all[3], 0xFF00FF00u);
    // Without a range check, x = 3 in row 0 would run on into index 3 and return the green pixel
    // of the next row.
    EXPECT_EQ(platform::ReadPixel(image.get(), 3, 0), 0u) << "outside the image";
    EXPECT_EQ(platform::ReadPixel(image.get(), 0, -1), 0u);
}

TEST(PngDecode, PictureWithoutAlphaBecomesOpaque) {
    // Both pixels have alpha 0, but MakePng leaves alpha out when withAlpha is false, so the
    // decoder has to supply 255 itself.
    const std::vector<uint8_t> png = MakePng(2, 1, {{10, 20, 30, 0}, {250, 128, 1, 0}}, false);
    platform::ImagePtr image = DecodePng(png.data(), png.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(platform::ReadPixel(image.get(), 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(platform::ReadPixel(image.get(), 1, 0), 0xFFFA8001u);
}

TEST(PngDecode, RefusesDamagedBytes) {
    const std::vector<uint8_t> good = testing::MakeSolidPng(4, 4, {1, 2, 3, 255});
    // The undamaged file must decode first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_NE(DecodePng(good.data(), good.size()), nullptr);

    // Layout of the file: signature in bytes 0 to 7, IHDR length and type in 8 to 15, its data in
    // 16 to 28 and its checksum in 29 to 32. IDAT length and type take 33 to 40, so its payload
    // starts at 41 and offset 45 lies inside it.
    std::vector<uint8_t> badSignature = good;
    badSignature[1] = 'Q';
    std::vector<uint8_t> badHeaderCrc = good;
    badHeaderCrc[29] ^= 0xFF;  // last byte of the IHDR checksum
    std::vector<uint8_t> badPixels = good;
    badPixels[45] ^= 0x5A;  // inside the IDAT payload: its checksum no longer matches
    // IEND takes the last 12 bytes, so cutting 12 leaves the pixel data whole, while cutting 20
    // also removes the IDAT checksum and the last four payload bytes. The null case carries a size
    // of 100 so that the pointer alone must cause the refusal.
    const struct {
        const char* what;
        const uint8_t* bytes;
        std::size_t size;
    } cases[] = {
        {"null", nullptr, 100},
        {"empty", good.data(), 0},
        {"signature only", good.data(), 8},
        {"cut inside the pixels", good.data(), good.size() - 20},
        {"cut before IEND", good.data(), good.size() - 12},
        {"wrong signature", badSignature.data(), badSignature.size()},
        {"header checksum", badHeaderCrc.data(), badHeaderCrc.size()},
        {"pixel data checksum", badPixels.data(), badPixels.size()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodePng(c.bytes, c.size), nullptr) << c.what;
    }
}

TEST(PngEncode, RoundTripsThroughDecode) {
    platform::CanvasPtr canvas = platform::CreateCanvas(5, 3);
    ASSERT_NE(canvas, nullptr);
    platform::ClearCanvas(canvas.get(), 0xFF102030u);
    platform::FillRect(canvas.get(), {1, 1, 2, 1}, 0xFFC0FFEEu);
    // Blending a fully transparent colour would change nothing. In replace mode the fill
    // overwrites column 4 with zeros, so the round trip covers transparent pixels too.
    platform::SetCompositing(canvas.get(), platform::Compositing::replace);
    platform::FillRect(canvas.get(), {4, 0, 1, 3}, 0x00000000u);

    const std::vector<uint8_t> png = platform::EncodePng(platform::CanvasImage(canvas.get()));
    ASSERT_FALSE(png.empty());
    platform::ImagePtr back = DecodePng(png.data(), png.size());
    ASSERT_NE(back, nullptr);
    // Exact equality is fair here because alpha is only 0 or 255, so converting to straight colour
    // and back loses nothing.
    EXPECT_EQ(platform::ReadPixels(back.get()), platform::ReadPixels(platform::CanvasImage(canvas.get())));
    EXPECT_TRUE(platform::EncodePng(nullptr).empty());
}

TEST(PngEncode, WritePngReplacesFileAndRefusesMissingFolder) {
    testing::TempFolder folder;
    const std::string path = folder / "shot.png";
    // The old content is not a PNG, so decoding the file afterwards proves that it was replaced.
    testing::TempFolder::Write(path, "old");
    platform::CanvasPtr canvas = platform::CreateCanvas(7, 2);
    platform::ClearCanvas(canvas.get(), 0xFF00FF00u);
    ASSERT_TRUE(platform::WritePng(platform::CanvasImage(canvas.get()), path));

    const std::string bytes = testing::TempFolder::Read(path);
    platform::ImagePtr back = DecodePng(bytes.data(), bytes.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(platform::ImageWidth(back.get()), 7);
    // Pixel (6, 1) is the last one of the 7 by 2 picture.
    EXPECT_EQ(platform::ReadPixel(back.get(), 6, 1), 0xFF00FF00u);

    // Missing folders are not created; the write reports failure instead.
    EXPECT_FALSE(platform::WritePng(platform::CanvasImage(canvas.get()), folder / "no/such/folder/x.png"));
    EXPECT_FALSE(platform::WritePng(nullptr, folder / "null.png"));
}

TEST(Icon, IsScaledToTheRequestedSize) {
    // A solid picture must keep its exact colour when scaled. The two opposite corners would show
    // it if the scaler mixed transparent surroundings into the edges.
    const std::vector<uint8_t> png = testing::MakeSolidPng(64, 64, {255, 128, 0, 255});
    platform::IconPtr icon = platform::MakeIcon(png.data(), png.size(), 16, 20);
    ASSERT_NE(icon, nullptr);
    const platform::Image* picture = platform::IconImage(icon.get());
    EXPECT_EQ(platform::ImageWidth(picture), 16);
    EXPECT_EQ(platform::ImageHeight(picture), 20);
    EXPECT_EQ(platform::ReadPixel(picture, 0, 0), 0xFFFF8000u);
    EXPECT_EQ(platform::ReadPixel(picture, 15, 19), 0xFFFF8000u);

    // A request for the picture's own size must work too, with no scaling needed.
    platform::IconPtr same = platform::MakeIcon(png.data(), png.size(), 64, 64);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(platform::ImageWidth(platform::IconImage(same.get())), 64);

    EXPECT_EQ(platform::MakeIcon(png.data(), png.size(), 0, 16), nullptr);
    EXPECT_EQ(platform::MakeIcon(png.data(), png.size() / 2, 16, 16), nullptr);
}

}  // namespace
}  // namespace quillmark
