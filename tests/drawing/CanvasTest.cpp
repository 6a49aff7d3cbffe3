// Canvases: compositing, interpolation, transforms, clipping, rectangles and image drawing,
// checked on the pixels they leave.

#include <gtest/gtest.h>

#include "platform/Drawing.h"
#include "tests/drawing/PixelHelpers.h"
#include "tests/drawing/TestPng.h"

namespace quillmark {
namespace {

using namespace platform;
using testing::Near;
using testing::Red;

// Draws small shapes and pictures on a 64 × 64 canvas and reads single pixels back to see where
// the paint went and how it was mixed. Colours are written as 0xAARRGGBB with straight alpha,
// while the pixels read back are premultiplied; for the opaque constants here the two are the
// same. A canvas carries its compositing, interpolation, transform and clip from call to call, so
// the order of calls matters, and SaveState and RestoreState bracket a temporary change.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = CreateCanvas(64, 64);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // canvas without checking it again.
        ASSERT_NE(canvas, nullptr);
    }
    uint32_t At(int x, int y) const { return ReadPixel(CanvasImage(canvas.get()), x, y); }

    // A 2 × 2 picture: red, green on top; blue, white below.
    static ImagePtr Quad() {
        const std::vector<uint8_t> png =
            testing::MakePng(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
        return DecodePng(png.data(), png.size());
    }
    // A 2 × 1 picture: black, white.
    static ImagePtr BlackWhite() {
        const std::vector<uint8_t> png = testing::MakePng(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}});
        return DecodePng(png.data(), png.size());
    }

    // GoogleTest builds a new fixture object for each test, so no drawing or state carries over
    // from one to the next.
    CanvasPtr canvas;
};

TEST(CanvasCreate, StartsTransparentAndRefusesBadSizes) {
    CanvasPtr canvas = CreateCanvas(3, 2);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(ImageWidth(CanvasImage(canvas.get())), 3);
    EXPECT_EQ(ImageHeight(CanvasImage(canvas.get())), 2);
    EXPECT_EQ(ReadPixels(CanvasImage(canvas.get())), std::vector<uint32_t>(6, 0u));
    EXPECT_EQ(CreateCanvas(0, 5), nullptr);
    EXPECT_EQ(CreateCanvas(5, -1), nullptr);
    // One side that is too long is enough for a refusal, although this canvas would have only
    // 400,000 pixels.
    EXPECT_EQ(CreateCanvas(40000, 10), nullptr);
}

TEST_F(CanvasTest, ClearStoresThePremultipliedColourInsideTheClip) {
    ClearCanvas(canvas.get(), 0xFF112233u);
    ClipToRect(canvas.get(), {0, 0, 10, 64});
    ClearCanvas(canvas.get(), 0x80FF0000u);
    // Premultiplying turns red 255 at alpha 128 into 128, hence 0x80800000. The old opaque colour
    // is gone, so clearing stores and does not blend. Column 10 lies just outside the clip, which
    // covers columns 0 to 9.
    EXPECT_PRED3(Near, At(5, 5), 0x80800000u, 1);
    EXPECT_EQ(At(10, 5), 0xFF112233u);
}

TEST_F(CanvasTest, BlendLaysOverAndReplaceCopiesAlpha) {
    ClearCanvas(canvas.get(), kBlue);
    FillRect(canvas.get(), {0, 0, 32, 64}, 0x80FF0000u);
    // Red contributes 255 * 128 / 255 = 128 and the blue beneath keeps 127 of its 255, while alpha
    // stays full: 0xFF80007F. The tolerance of 1 allows for rounding.
    EXPECT_PRED3(Near, At(10, 10), 0xFF80007Fu, 1);

    SetCompositing(canvas.get(), Compositing::replace);
    FillRect(canvas.get(), {32, 0, 32, 64}, 0x80FF0000u);
    EXPECT_PRED3(Near, At(40, 10), 0x80800000u, 1);
    EXPECT_PRED3(Near, At(10, 10), 0xFF80007Fu, 1) << "replace stays inside its shape";
}

TEST_F(CanvasTest, StrokeLiesInsideTheRectangle) {
    StrokeRect(canvas.get(), {10, 10, 20, 20}, 1.0, kRed);
    // The rectangle covers pixels 10 to 29 both ways. A stroke centred on its edge would spill
    // half its width onto 9 and 30, which must stay empty.
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(29, 15), kRed);
    EXPECT_EQ(At(15, 29), kRed);
    EXPECT_EQ(At(9, 15), 0u);
    EXPECT_EQ(At(30, 15), 0u);
    EXPECT_EQ(At(15, 30), 0u);
    EXPECT_EQ(At(15, 15), 0u) << "not filled";
}

TEST_F(CanvasTest, ImageStretchesIntoTheDestination) {
    ImagePtr quad = Quad();
    ASSERT_NE(quad, nullptr);
    SetInterpolation(canvas.get(), Interpolation::nearest);
    // Two source pixels over 20 columns give each of them ten: 10 to 19 from the left one, 20 to
    // 29 from the right. The points sit on both sides of these borders and just outside the
    // picture.
    DrawImage(canvas.get(), quad.get(), {10, 10, 20, 20});
    const struct {
        int x, y;
        uint32_t expected;
    } points[] = {
        {10, 10, kRed}, {19, 19, kRed}, {20, 10, kGreen}, {29, 19, kGreen},
        {10, 29, kBlue}, {29, 29, kWhite}, {9, 10, 0u}, {30, 30, 0u},
    };
    for (const auto& p : points) EXPECT_EQ(At(p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(CanvasTest, SourceRectangleSelectsPartOfTheImage) {
    ImagePtr quad = Quad();
    SetInterpolation(canvas.get(), Interpolation::nearest);
    DrawImage(canvas.get(), quad.get(), {0, 0, 8, 16}, {1, 0, 1, 2});  // the right column
    EXPECT_EQ(At(0, 0), kGreen);
    EXPECT_EQ(At(7, 7), kGreen);
    EXPECT_EQ(At(3, 8), kWhite);
    EXPECT_EQ(At(8, 0), 0u);

    // First the destination has no width, then the source. The pixel checked lies inside the
    // second destination, so a source rectangle taken for the whole picture would show.
    DrawImage(canvas.get(), quad.get(), {30, 30, 0, 10});
    DrawImage(canvas.get(), quad.get(), {30, 30, 10, 10}, {0, 0, 0, 1});
    EXPECT_EQ(At(32, 32), 0u) << "empty rectangles draw nothing";
}

TEST_F(CanvasTest, InterpolationModesDifferWhenMagnifying) {
    ImagePtr blackWhite = BlackWhite();
    SetInterpolation(canvas.get(), Interpolation::nearest);
    // Each source pixel becomes 20 columns, so without filtering the change from black to white
    // falls exactly between columns 19 and 20.
    DrawImage(canvas.get(), blackWhite.get(), {0, 0, 40, 4});
    SetInterpolation(canvas.get(), Interpolation::bilinear);
    DrawImage(canvas.get(), blackWhite.get(), {0, 10, 40, 4});
    SetInterpolation(canvas.get(), Interpolation::highQualityBilinear);
    DrawImage(canvas.get(), blackWhite.get(), {0, 20, 40, 4});

    EXPECT_EQ(At(19, 1), 0xFF000000u);
    EXPECT_EQ(At(20, 1), kWhite);
    for (int row : {11, 21}) {
        // Halfway between the two pixel centres the filtered rows are grey, the edges pure.
        EXPECT_GT(Red(At(19, row)), 80) << row;
        EXPECT_LT(Red(At(19, row)), 175) << row;
        EXPECT_EQ(At(0, row), 0xFF000000u) << row;
        // The last column lies beyond the centre of the white pixel. It stays pure only if the
        // filter repeats the edge and does not mix in transparency from outside.
        EXPECT_EQ(At(39, row), kWhite) << row;
    }
}

// Small pictures go through cairo's filter, big ones (the panel plates, the card) are
// prefiltered by halving: the parameter is the picture's size factor.
class HighQualityDownscale : public CanvasTest, public ::testing::WithParamInterface<int> {};

TEST_P(HighQualityDownscale, AveragesFineDetail) {
    // One-pixel stripes shrunk to an eighth of a pixel each: even grey.
    const int side = 64 * GetParam();
    std::vector<testing::Rgba> stripes;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) stripes.push_back(x % 2 ? testing::Rgba{255, 255, 255, 255} : testing::Rgba{0, 0, 0, 255});
    const std::vector<uint8_t> png = testing::MakePng(side, side, stripes);
    ImagePtr image = DecodePng(png.data(), png.size());
    SetInterpolation(canvas.get(), Interpolation::highQualityBilinear);
    // Each target pixel covers 8 columns at factor 1 and 128 at factor 16, half of them black and
    // half white, so the mean is about 128. Picking single source pixels would give pure black or
    // white instead.
    DrawImage(canvas.get(), image.get(), {0, 0, 8, 8});
    for (int x = 1; x < 7; ++x) {
        EXPECT_NEAR(Red(At(x, 4)), 128, 24) << x;
    }
}

TEST_P(HighQualityDownscale, KeepsPlacementSourceAndTurn) {
    // Red on the left 33 k columns, blue on the rest (an odd width when k > 1).
    const int k = GetParam();
    // The picture is 66 × 64 at factor 1 and 1041 × 1024 at factor 16. The odd width cannot be
    // halved evenly, which would show up as a shifted border.
    const int width = 65 * k + 1, height = 64 * k;
    std::vector<testing::Rgba> halves;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) halves.push_back(x < 33 * k ? testing::Rgba{255, 0, 0, 255} : testing::Rgba{0, 0, 255, 255});
    const std::vector<uint8_t> png = testing::MakePng(width, height, halves);
    ImagePtr image = DecodePng(png.data(), png.size());
    SetInterpolation(canvas.get(), Interpolation::highQualityBilinear);

    DrawImage(canvas.get(), image.get(), {8, 8, 8, 8});
    EXPECT_EQ(At(8, 12), kRed);
    EXPECT_EQ(At(15, 12), kBlue);
    EXPECT_EQ(At(7, 12), 0u);
    EXPECT_EQ(At(16, 12), 0u);

    // 16 k red columns, then 16 k blue.
    DrawImage(canvas.get(), image.get(), {24, 8, 4, 8}, {17.0 * k, 0, 32.0 * k, 64.0 * k});
    EXPECT_EQ(At(24, 12), kRed);
    EXPECT_EQ(At(25, 12), kRed);
    EXPECT_EQ(At(26, 12), kBlue);
    EXPECT_EQ(At(27, 12), kBlue);

    SaveState(canvas.get());
    Translate(canvas.get(), 48, 48);
    Rotate(canvas.get(), 90.0);
    // The turn takes a point (x, y) to (-y, x). A spot 7 to the left of the centre therefore lands
    // 7 above it, at (48, 41).
    DrawImage(canvas.get(), image.get(), {-8, -8, 16, 16});  // red turns to the top
    RestoreState(canvas.get());
    EXPECT_EQ(At(48, 41), kRed);
    EXPECT_EQ(At(48, 55), kBlue);
}

// The stripes picture is 64 pixels wide at factor 1 and 1024 at factor 16.
INSTANTIATE_TEST_SUITE_P(SmallAndBig, HighQualityDownscale, ::testing::Values(1, 16));

TEST_F(CanvasTest, RotationTurnsClockwiseAboutTheOrigin) {
    Translate(canvas.get(), 32, 32);
    Rotate(canvas.get(), 90.0);
    // A point (x, y) of the bar lands at (32 - y, 32 + x), so the bar covers columns 28 to 31 and
    // rows 32 to 51.
    FillRect(canvas.get(), {0, 0, 20, 4}, kRed);  // a bar pointing right turns to point down
    EXPECT_EQ(At(30, 40), kRed);
    EXPECT_EQ(At(30, 50), kRed);
    EXPECT_EQ(At(40, 30), 0u);
    EXPECT_EQ(At(34, 40), 0u);
}

TEST_F(CanvasTest, ImageTurnedAboutItsCentre) {
    // The knob way: translate to the centre, rotate, translate back, draw into the rectangle.
    ImagePtr quad = Quad();
    SetInterpolation(canvas.get(), Interpolation::nearest);
    SaveState(canvas.get());
    Translate(canvas.get(), 32, 32);
    Rotate(canvas.get(), 90.0);
    // The call made last acts on the points first. The corner (22, 22) becomes (-10, -10), turns
    // to (10, -10) and is moved back to (42, 22), so the top left goes to the top right.
    Translate(canvas.get(), -32, -32);
    DrawImage(canvas.get(), quad.get(), {22, 22, 20, 20});
    RestoreState(canvas.get());
    // Turned a quarter clockwise: blue comes to the top left, red to the top right.
    EXPECT_EQ(At(26, 26), kBlue);
    EXPECT_EQ(At(38, 26), kRed);
    EXPECT_EQ(At(38, 38), kGreen);
    EXPECT_EQ(At(26, 38), kWhite);
    DrawImage(canvas.get(), quad.get(), {0, 0, 4, 4});
    EXPECT_EQ(At(0, 0), kRed) << "the transform ended with RestoreState";
}

TEST_F(CanvasTest, ClipNarrowsAndRestoreWidensAgain) {
    SaveState(canvas.get());
    ClipToRect(canvas.get(), {0, 0, 20, 20});
    // A second clip is intersected with the first: 0 to 19 and 10 to 29 leave 10 to 19.
    // RestoreState drops both at once, as they were set after the same SaveState.
    ClipToRect(canvas.get(), {10, 10, 20, 20});
    FillRect(canvas.get(), {0, 0, 64, 64}, kRed);
    EXPECT_EQ(At(15, 15), kRed);
    EXPECT_EQ(At(5, 5), 0u);
    EXPECT_EQ(At(25, 25), 0u);
    RestoreState(canvas.get());
    FillRect(canvas.get(), {0, 0, 64, 64}, kGreen);
    EXPECT_EQ(At(50, 50), kGreen);

    ClipToRect(canvas.get(), {0, 0, 5, 5});
    // ResetClip lifts the clip without a saved state to return to.
    ResetClip(canvas.get());
    FillRect(canvas.get(), {0, 0, 64, 64}, kBlue);
    EXPECT_EQ(At(50, 50), kBlue);
}

TEST_F(CanvasTest, RestoreBringsBackCompositingAndInterpolation) {
    ImagePtr blackWhite = BlackWhite();
    SetInterpolation(canvas.get(), Interpolation::nearest);
    SaveState(canvas.get());
    SetInterpolation(canvas.get(), Interpolation::bilinear);
    SetCompositing(canvas.get(), Compositing::replace);
    RestoreState(canvas.get());
    // Column 19 is pure black only under nearest. Had bilinear survived the restore, it would be
    // grey, as in the interpolation test.
    DrawImage(canvas.get(), blackWhite.get(), {0, 0, 40, 4});
    EXPECT_EQ(At(19, 1), 0xFF000000u);

    ClearCanvas(canvas.get(), kBlue);
    // Under replace this fill would store transparent pixels and wipe out the blue.
    FillRect(canvas.get(), {0, 0, 8, 8}, 0x00000000u);
    EXPECT_EQ(At(2, 2), kBlue) << "blend again: a transparent fill changes nothing";
}

TEST_F(CanvasTest, UnmatchedRestoreIsIgnored) {
    RestoreState(canvas.get());
    RestoreState(canvas.get());
    FillRect(canvas.get(), {0, 0, 4, 4}, kRed);
    EXPECT_EQ(At(1, 1), kRed);
    SaveState(canvas.get());  // left open: destroying the canvas unwinds it
}

TEST_F(CanvasTest, CanvasDrawsOntoAnotherCanvas) {
    ClearCanvas(canvas.get(), kRed);
    FillRect(canvas.get(), {16, 16, 8, 8}, kGreen);
    CanvasPtr frame = CreateCanvas(8, 8);
    // The frame takes the source pixels as they are, with nothing blended.
    SetCompositing(frame.get(), Compositing::replace);
    SetInterpolation(frame.get(), Interpolation::nearest);
    // The sizes match, so pixels are copied one to one. The green starts at 16 and the source at
    // 12, which puts the first green pixel at 16 - 12 = 4.
    DrawImage(frame.get(), CanvasImage(canvas.get()), {0, 0, 8, 8}, {12, 12, 8, 8});
    const Image* copy = CanvasImage(frame.get());
    EXPECT_EQ(ReadPixel(copy, 3, 3), kRed);
    EXPECT_EQ(ReadPixel(copy, 4, 4), kGreen);
    EXPECT_EQ(ReadPixel(copy, 7, 7), kGreen);
}

TEST(CanvasNull, CallsWithNullHandlesDoNothing) {
    // The calls without a result pass by returning at all. Those that return something must give
    // null, zero or an empty vector.
    ClearCanvas(nullptr, kRed);
    SaveState(nullptr);
    RestoreState(nullptr);
    Translate(nullptr, 1, 1);
    Rotate(nullptr, 1);
    ClipToRect(nullptr, {0, 0, 1, 1});
    FillRect(nullptr, {0, 0, 1, 1}, kRed);
    DrawImage(nullptr, nullptr, {0, 0, 1, 1});
    EXPECT_EQ(CanvasImage(nullptr), nullptr);
    EXPECT_EQ(ImageWidth(nullptr), 0);
    EXPECT_TRUE(ReadPixels(nullptr).empty());
}

}  // namespace
}  // namespace quillmark
