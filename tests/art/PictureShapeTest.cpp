// Properties of single pictures that the panel relies on when it draws them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/art/ArtFiles.h"

namespace quillmark::art_test {
namespace {

double Luma(const Rgba8& p) { return (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255.0; }

bool Differs(const Rgba8& a, const Rgba8& b, int by) {
    return std::abs(a.r - b.r) > by || std::abs(a.g - b.g) > by || std::abs(a.b - b.b) > by || std::abs(a.a - b.a) > by;
}

// The knob is turned about its centre: nothing may sit in the corners that a turn would
// swing into view, and a turn must show.
TEST(Knob, IsRoundAndOnlyItsPointerShowsATurn) {
    const Picture knob = DecodePng(AssetPath("rotary.PNG"));
    ASSERT_EQ(knob.width, 284);
    ASSERT_EQ(knob.height, 284);
    const double centre = knob.width / 2.0;
    int outside = 0;
    for (int y = 0; y < knob.height; ++y) {
        for (int x = 0; x < knob.width; ++x) {
            const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            if (r > centre && knob.At(x, y).a != 0) ++outside;
        }
    }
    EXPECT_EQ(outside, 0) << "pixels beyond the knob's circle";

    // A quarter turn maps the square onto itself pixel for pixel; the knurl (60 ribs) and
    // the turned cap map onto themselves, so what changes is the pointer.
    int changed = 0;
    for (int y = 0; y < knob.height; ++y) {
        for (int x = 0; x < knob.width; ++x) {
            if (Differs(knob.At(x, y), knob.At(knob.width - 1 - y, x), 96)) ++changed;
        }
    }
    EXPECT_GT(changed, 800) << "the pointer is too faint to show the knob's position";
    EXPECT_LT(changed, 6000) << "the knob's shading turns with it";
}

// The scenery is copied into the panel's cached background without blending: a
// transparent pixel there would punch a hole through to the window.
TEST(Scenery, PicturesCopiedIntoTheBackgroundAreOpaque) {
    for (const char* name : {"mobile.PNG", "pannello_frontale.png", "pannello sotto.PNG", "c_scheda.PNG"}) {
        EXPECT_EQ(CountSeeThroughPixels(AssetPath(name)), 0) << name;
    }
}

// Card units as the insertion and the card menu use them.
constexpr double kUnitsWide = 1149.0, kUnitsHigh = 3304.0;

TEST(PunchCard, PrintedBoxesSitWhereTheHolesAreDrawn) {
    const Picture card = DecodePng(AssetPath("pounch.PNG"));
    ASSERT_FALSE(card.pixels.empty());
    const double sx = card.width / kUnitsWide, sy = card.height / kUnitsHigh;
    const double halfBox = 33.0;  // printed box half-width in units: just outside a hole
    for (int line = 0; line < 6; ++line) {
        for (int step = 0; step < 16; ++step) {
            SCOPED_TRACE("line " + std::to_string(line) + " step " + std::to_string(step));
            const double cx = (456 + 107 * line) * sx, cy = (3078 - 154 * step) * sy;
            const Rgba8& middle = card.At(static_cast<int>(cx), static_cast<int>(cy));
            EXPECT_EQ(middle.a, 255);
            EXPECT_GT(Luma(middle), 0.6) << "the hole's place is paper";
            for (int side : {-1, 1}) {
                double darkest = 1.0;
                for (int dx = -3; dx <= 3; ++dx) {
                    const int x = static_cast<int>(cx + side * halfBox * sx) + dx;
                    darkest = std::fmin(darkest, Luma(card.At(x, static_cast<int>(cy))));
                }
                EXPECT_LT(darkest, Luma(middle) - 0.15) << "no printed edge " << (side < 0 ? "left" : "right");
            }
        }
    }
}

TEST(PunchCard, TitleBandIsPaleSoTheRedTitleReads) {
    const Picture card = DecodePng(AssetPath("pounch.PNG"));
    ASSERT_FALSE(card.pixels.empty());
    const double sx = card.width / kUnitsWide, sy = card.height / kUnitsHigh;
    double sum = 0;
    int count = 0;
    // Inside the band's inner rule: x 7 % .. 93 % less a margin, y 38 .. 205 units less a margin.
    for (int y = static_cast<int>(70 * sy); y < static_cast<int>(175 * sy); ++y) {
        for (int x = static_cast<int>(130 * sx); x < static_cast<int>(1020 * sx); ++x) {
            sum += Luma(card.At(x, y));
            ++count;
        }
    }
    EXPECT_GT(sum / count, 0.85);
}

TEST(Hole, IsADarkOpeningWithClearCorners) {
    const Picture hole = DecodePng(AssetPath("hole.PNG"));
    ASSERT_EQ(hole.width, 56);
    const Rgba8& middle = hole.At(28, 28);
    EXPECT_EQ(middle.a, 255);
    EXPECT_LT(Luma(middle), 0.2);
    for (int corner : {0, 55}) {
        EXPECT_EQ(hole.At(corner, corner).a, 0);
        EXPECT_EQ(hole.At(corner, 55 - corner).a, 0);
    }
}

}  // namespace
}  // namespace quillmark::art_test
