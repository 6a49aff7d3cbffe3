// What a paint of the whole client shows: keys, switches and the beat lamp in their lit or
// dark picture, knobs turned by their value, faders at their offset.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "panel/ElementImages.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "tests/renderer/RenderFixture.h"
#include "ui/Renderer.h"

namespace quillmark::testing {
namespace {

// Every check reads the canvas left by the last Paint, so a state change shows only after another
// Paint.
class ElementLookTest : public PanelRenderTest {
protected:
    // Whether the element's middle on the window looks like its lit picture rather than its
    // normal one.
    bool LooksLit(const char* name) {
        const int row = Row(name);
        const ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
        // The mean over the middle third keeps edges and scaling noise out of the comparison.
        const uint32_t shown = ElementMiddle(row);
        const int toLit = ColourDistance(shown, MiddleColour(pair.lit.get()));
        const int toNormal = ColourDistance(shown, MiddleColour(pair.normal.get()));
        // The two pictures must be told apart clearly, or the check would mean nothing.
        EXPECT_GT(std::abs(toLit - toNormal), 60) << name;
        // The nearer picture wins: distances of 10 to lit and 200 to normal differ by 190, which
        // passes the check above, and give true.
        return toLit < toNormal;
    }
};

TEST_F(ElementLookTest, PunchedKeyLightsOnlyWhereTheRuleSaysSo) {
    // Two neighbouring keys of one line are punched, so a single paint can show one lit while the
    // other stays dark.
    sequencer.transport.livePattern[1][3] = true;  // bottone_020
    sequencer.transport.livePattern[1][4] = true;  // bottone_021
    Paint();
    EXPECT_FALSE(LooksLit("bottone_020")) << "stopped, outside pattern view";
    EXPECT_FALSE(LooksLit("bottone_021"));

    sequencer.transport.running = true;
    sequencer.transport.currentStep = 3;
    Paint();
    EXPECT_TRUE(LooksLit("bottone_020")) << "its step plays";
    EXPECT_FALSE(LooksLit("bottone_021")) << "punched, but not its step";
    EXPECT_FALSE(LooksLit("bottone_019")) << "its step, but not punched";

    // currentStep is still 3, but with the transport stopped the step no longer counts. Pattern
    // view alone must now light both punched keys, whichever step they belong to, and leave the
    // unpunched one dark.
    sequencer.transport.running = false;
    sequencer.transport.patternView = true;
    Paint();
    EXPECT_TRUE(LooksLit("bottone_020"));
    EXPECT_TRUE(LooksLit("bottone_021"));
    EXPECT_FALSE(LooksLit("bottone_022"));
}

TEST_F(ElementLookTest, BeatLampLightsOnTheFirstStepOnly) {
    sequencer.transport.running = true;
    sequencer.transport.currentStep = 0;
    Paint();
    EXPECT_TRUE(LooksLit("bin_001"));
    EXPECT_TRUE(LooksLit("sw_007"));

    sequencer.transport.currentStep = 1;
    Paint();
    EXPECT_FALSE(LooksLit("bin_001"));

    // Back on step 0 but stopped: the step alone must not light the lamp, and sw_007 goes dark
    // with the transport.
    sequencer.transport.running = false;
    sequencer.transport.currentStep = 0;
    Paint();
    EXPECT_FALSE(LooksLit("bin_001"));
    EXPECT_FALSE(LooksLit("sw_007"));
}

TEST_F(ElementLookTest, SwitchesShowTheirBits) {
    // Only this one bit is set by the test. pw_001 is already on in the start state, and sw_016
    // must look lit although no bit is set for it here.
    sequencer.panel.toggleBits.set(static_cast<std::size_t>(Row("sw_003")));
    Paint();
    EXPECT_TRUE(LooksLit("sw_003"));
    EXPECT_FALSE(LooksLit("sw_004"));
    EXPECT_TRUE(LooksLit("pw_001"));
    EXPECT_TRUE(LooksLit("sw_016")) << "the length switch of 16 steps";
}

// The knob's pointer mark: the strongly red pixels of its picture, as an offset from the
// picture's centre in picture pixels.
struct Mark {
    // Positive dx is right and positive dy is down, as image rows count downwards. Both are
    // averages, so they can be fractions of a pixel.
    double dx = 0.0;
    double dy = 0.0;
};

// Runs from -255 to 255 and is 0 for any grey, so brightness alone never counts as red. For
// example, red 200, green 60 and blue 40 give 150.
int Redness(uint32_t p) { return Red(p) - (Green(p) + Blue(p)) / 2; }

Mark FindMark(const platform::Image* knob) {
    const int w = platform::ImageWidth(knob);
    const int h = platform::ImageHeight(knob);
    double sx = 0, sy = 0;
    int count = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = platform::ReadPixel(knob, x, y);
            // Takes only nearly opaque, clearly red pixels. Their mean position is the mark, so
            // stray red elsewhere in the picture would pull it away.
            if (Alpha(p) < 200 || Redness(p) < 90) continue;
            // Half a pixel is added to use pixel centres. In a picture 4 wide, red columns 1 and 2
            // give 1.5 and 2.5, whose mean 2 is exactly the centre, so dx is 0.
            sx += x + 0.5;
            sy += y + 0.5;
            ++count;
        }
    }
    EXPECT_GT(count, 20) << "the knob picture has no pointer mark to follow";
    // The expectation above does not stop the function, so this keeps the division below from
    // running with a count of zero.
    if (count == 0) return {};
    return {sx / count - w / 2.0, sy / count - h / 2.0};
}

// The value is a fraction of the knob's range, from 0 to 1. Any name other than rotary_002 is
// taken as the volume knob by the test below.
struct KnobCase {
    const char* knob;
    double value;
};

class KnobTurnTest : public PanelRenderTest, public ::testing::WithParamInterface<KnobCase> {
protected:
    // Where the mark lands on the window for a value: turned clockwise by value x 300 degrees
    // about the centre of the knob's rectangle.
    void MarkPosition(int row, double value, int& x, int& y) {
        const platform::Image* picture = ElementImages[static_cast<std::size_t>(row)].normal.get();
        const Mark mark = FindMark(picture);
        const platform::PixelRect r = ElementClientRect(window_, row, 0);
        // One scale taken from the widths serves both axes, which holds as long as the rectangle
        // keeps the picture's proportions.
        const double scale = (r.right - r.left) / static_cast<double>(platform::ImageWidth(picture));
        const double angle = value * 300.0 * std::numbers::pi / 180.0;
        // With y pointing down, this rotation turns clockwise for a positive angle: a mark at (0,
        // -10) turned by 90 degrees lands at (10, 0), from the top to the right.
        const double mx = (mark.dx * std::cos(angle) - mark.dy * std::sin(angle)) * scale;
        const double my = (mark.dx * std::sin(angle) + mark.dy * std::cos(angle)) * scale;
        // Floor picks the pixel that contains the computed point.
        x = static_cast<int>(std::floor((r.left + r.right) * 0.5 + mx));
        y = static_cast<int>(std::floor((r.top + r.bottom) * 0.5 + my));
    }
    // The reddest pixel around a point.
    int RednessNear(int x, int y) const {
        // Starts at the lowest possible redness, so the first pixel read always counts. The 3 by 3
        // search forgives a pixel of rounding in the drawn position.
        int best = -255;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) best = std::max(best, Redness(PixelAt(x + dx, y + dy)));
        }
        return best;
    }
};

TEST_P(KnobTurnTest, PointerMarkFollowsTheValue) {
    const KnobCase& c = GetParam();
    const int row = Row(c.knob);
    PanelState& panel = sequencer.panel;
    // The string_view makes this compare the characters; two plain char pointers would compare
    // addresses.
    KnobState& knob = std::string_view(c.knob) == "rotary_002" ? panel.tempoKnob : panel.volumeKnob;
    // A value half a turn of the range away, whose mark lies far from this one.
    const double other = c.value >= 0.5 ? c.value - 0.5 : c.value + 0.5;
    int x = 0, y = 0, ox = 0, oy = 0;
    // The positions come from the picture and the layout, not from the knob's state, so both can
    // be worked out before anything is painted. Half the range apart means 150 degrees between
    // them.
    MarkPosition(row, c.value, x, y);
    MarkPosition(row, other, ox, oy);

    knob.value = c.value;
    Paint();
    EXPECT_GT(RednessNear(x, y), 80) << "no mark where value " << c.value << " puts it";
    EXPECT_LT(RednessNear(ox, oy), 40) << "a mark where value " << other << " would put it";

    // The same two points are checked with their roles swapped. This shows that the mark moved,
    // and that neither point is red merely because of the scenery.
    knob.value = other;
    Paint();
    EXPECT_LT(RednessNear(x, y), 40);
    EXPECT_GT(RednessNear(ox, oy), 80);
}

INSTANTIATE_TEST_SUITE_P(Values, KnobTurnTest,
                         ::testing::Values(KnobCase{"rotary_001", 0.0}, KnobCase{"rotary_001", 1.0},
                                           KnobCase{"rotary_002", 0.4}, KnobCase{"rotary_002", 0.8}));

// The box of the pixels in the fader's band that differ from the scenery.
platform::PixelRect ChangedBox(const platform::Image* shown, const platform::Image* scenery,
                               const platform::PixelRect& band) {
    // Starts inside out, so the first differing pixel sets all four sides. If nothing differs it
    // stays that way, with a negative width and height.
    platform::PixelRect box{band.right, band.bottom, band.left, band.top};
    for (int y = band.top; y < band.bottom; ++y) {
        for (int x = band.left; x < band.right; ++x) {
            // A summed channel difference of up to 12 passes as scaling noise.
            if (ColourDistance(platform::ReadPixel(shown, x, y), platform::ReadPixel(scenery, x, y)) <= 12) {
                continue;
            }
            // Right and bottom are exclusive, hence the + 1: a single changed pixel at (5, 7)
            // gives {5, 7, 6, 8}.
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        }
    }
    return box;
}

struct FaderCase {
    int32_t offset;
};

class FaderTest : public PanelRenderTest, public ::testing::WithParamInterface<FaderCase> {};

TEST_P(FaderTest, HandleIsDrawnAtItsOffsetAndNowhereElse) {
    const int row = Row("slider_003");
    sequencer.panel.sliderOffsets[static_cast<std::size_t>(row)] = GetParam().offset;
    Paint();
    const platform::PixelRect home = ElementClientRect(window_, row, 0);
    const platform::PixelRect at = ElementClientRect(window_, row, GetParam().offset);
    // Offsets are in layout units and rectangles in window pixels, so the shift is scaled, with a
    // pixel allowed for rounding. It is fatal because the checks below rely on these rectangles.
    ASSERT_NEAR(at.left - home.left, GetParam().offset * ViewScale(window_), 1.0);
    // The whole travel of the handle, a little wider.
    const platform::PixelRect band{home.left - 6, home.top, ElementClientRect(window_, row, kFaderTravel).right + 6,
                                   home.bottom};
    // The background cache holds no controls, so what differs from it in the band was drawn as
    // one.
    const platform::PixelRect changed = ChangedBox(Window(), StaticBackground(machine.ui), band);
    EXPECT_GE(changed.left, at.left);
    EXPECT_LE(changed.right, at.right);
    // This also catches a handle that is not drawn at all: the inside-out box would pass the two
    // checks above, but its width is negative. Three pixels are allowed for edges that blend into
    // the scenery.
    EXPECT_GE(changed.right - changed.left, at.right - at.left - 3) << "the handle is not all there";
    EXPECT_GE(changed.bottom - changed.top, at.bottom - at.top - 3);
}

INSTANTIATE_TEST_SUITE_P(Offsets, FaderTest, ::testing::Values(FaderCase{0}, FaderCase{325}, FaderCase{kFaderTravel}));

TEST_F(PanelRenderTest, MovingOneFaderLeavesTheOthersAlone) {
    Paint();
    // Paint replaces target_, which would free the first canvas, so it is moved out to outlive the
    // second paint.
    platform::CanvasPtr before = std::move(target_);
    sequencer.panel.sliderOffsets[static_cast<std::size_t>(Row("slider_001"))] = kFaderTravel;
    Paint();
    const platform::PixelRect second = ElementClientRect(window_, Row("slider_002"), 0);
    // The size and scale are the same in both paints, so the match must be exact.
    EXPECT_EQ(RegionDifference(Window(), second, platform::CanvasImage(before.get()), second), 0.0);
}

TEST_F(PanelRenderTest, ElementWhosePictureIsMissingIsLeftOut) {
    const int row = Row("sw_004");
    ElementImagePair& pair = ElementImages[static_cast<std::size_t>(row)];
    SharedImage normal = std::move(pair.normal);
    Paint();
    // Put back before any check, because ElementImages is global and loaded once per program:
    // later tests would otherwise miss this picture.
    pair.normal = std::move(normal);
    const platform::PixelRect r = ElementClientRect(window_, row, 0);
    EXPECT_EQ(RegionDifference(Window(), r, StaticBackground(machine.ui), r), 0.0) << "only the scenery shows there";
    const platform::PixelRect next = ElementClientRect(window_, Row("sw_005"), 0);
    EXPECT_GT(RegionDifference(Window(), next, StaticBackground(machine.ui), next), 10.0) << "the paint went on";
}

}  // namespace
}  // namespace quillmark::testing
