// A paint of part of the client: the rectangle gets exactly what a whole paint would give
// it, and nothing outside it is touched.

#include <cstdlib>

#include "panel/LayoutGeometry.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "tests/renderer/RenderFixture.h"
#include "ui/Renderer.h"

namespace quillmark::testing {
namespace {

// Scaling a picture from another origin may round a channel differently by a step or two.
bool NearlyEqual(uint32_t a, uint32_t b) {
    return std::abs(Alpha(a) - Alpha(b)) <= 2 && std::abs(Red(a) - Red(b)) <= 2 &&
           std::abs(Green(a) - Green(b)) <= 2 && std::abs(Blue(a) - Blue(b)) <= 2;
}

class PartialPaintTest : public PanelRenderTest {
protected:
    void SetUp() override {
        PanelRenderTest::SetUp();
        // Something to see in every kind of element.
        sequencer.transport.livePattern[0][0] = sequencer.transport.livePattern[2][5] = true;
        sequencer.transport.patternView = true;
        sequencer.transport.running = true;
        sequencer.panel.toggleBits.set(static_cast<std::size_t>(Row("sw_001")));
        sequencer.panel.sliderOffsets[static_cast<std::size_t>(Row("slider_001"))] = 300;
        sequencer.panel.volumeKnob.value = 0.3;
    }

    // Every pixel inside rect (clipped to the client) as a whole paint has it, every pixel
    // outside still unpainted.
    void ExpectOnly(const platform::PixelRect& rect) {
        Paint();
        platform::CanvasPtr whole = std::move(target_);
        const platform::Image* full = platform::CanvasImage(whole.get());
        Paint(rect);
        int wrongInside = 0, touchedOutside = 0;
        for (int y = 0; y < kClientSize.height; ++y) {
            for (int x = 0; x < kClientSize.width; ++x) {
                const bool inside = rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
                const uint32_t p = PixelAt(x, y);
                if (inside && !NearlyEqual(p, platform::ReadPixel(full, x, y))) ++wrongInside;
                if (!inside && p != kUnpaintedArgb) ++touchedOutside;
            }
        }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(touchedOutside, 0);
    }
};

TEST_F(PartialPaintTest, OneKeysRepaintRectangle) {
    ExpectOnly(GrowRect(ElementClientRect(window_, Row("bottone_001"), 0), 2));
}

TEST_F(PartialPaintTest, RectangleCuttingThroughControls) {
    // Across a knob, a fader and part of a key: elements that only partly meet the
    // rectangle are drawn where they meet it.
    ExpectOnly({123, 205, 401, 930});
}

TEST_F(PartialPaintTest, RectangleMeetingNoControlShowsTheScenery) {
    const platform::PixelRect rect{20, 20, 60, 60};
    ExpectOnly(rect);
    EXPECT_EQ(RegionDifference(Window(), rect, StaticBackground(machine.ui), rect), 0.0);
}

TEST_F(PartialPaintTest, RectangleReachingPastTheClientIsCut) {
    ExpectOnly({kClientSize.width - 30, -10, kClientSize.width + 40, 25});
}

TEST_F(PartialPaintTest, EmptyRectanglePaintsNothing) {
    Paint({100, 100, 100, 200});
    PaintPanel(machine.ui, window_, {100, 100, 300, 100}, target_.get());
    PaintPanel(machine.ui, window_, {300, 300, 200, 200}, target_.get());
    for (int y = 0; y < kClientSize.height; y += 7) {
        for (int x = 0; x < kClientSize.width; x += 7) ASSERT_EQ(PixelAt(x, y), kUnpaintedArgb);
    }
}

}  // namespace
}  // namespace quillmark::testing
