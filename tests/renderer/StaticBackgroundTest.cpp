// The scenery cache: made once per client size, holding the static elements only.

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutScale.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "tests/renderer/RenderFixture.h"
#include "ui/Renderer.h"

namespace quillmark::testing {
namespace {

TEST_F(PanelRenderTest, BackgroundIsRebuiltOnlyWhenTheClientSizeChanges) {
    Paint();
    const platform::Image* first = StaticBackground(machine.ui);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(StaticBackgroundSize(machine.ui), kClientSize);
    EXPECT_EQ(platform::ImageWidth(first), kClientSize.width);
    EXPECT_EQ(platform::ImageHeight(first), kClientSize.height);

    Paint({10, 10, 50, 50});
    Paint();
    EXPECT_EQ(StaticBackground(machine.ui), first) << "a paint at the same size made a new cache";

    const platform::PixelSize smaller{809, 520};
    platform::headless::SetClientSize(window_, smaller);
    Paint();
    ASSERT_NE(StaticBackground(machine.ui), nullptr);
    EXPECT_EQ(StaticBackgroundSize(machine.ui), smaller);
    EXPECT_EQ(platform::ImageWidth(StaticBackground(machine.ui)), smaller.width);

    // The size handler's rebuild is the one the next paint uses.
    platform::headless::SetClientSize(window_, kClientSize);
    RebuildStaticBackground(machine.ui, window_);
    const platform::Image* rebuilt = StaticBackground(machine.ui);
    Paint();
    EXPECT_EQ(StaticBackground(machine.ui), rebuilt);
    EXPECT_EQ(StaticBackgroundSize(machine.ui), kClientSize);
}

TEST_F(PanelRenderTest, PaintAfterAResizeLooksLikeAFirstPaintAtThatSize) {
    sequencer.transport.livePattern[0][2] = true;
    sequencer.transport.patternView = true;
    sequencer.panel.sliderOffsets[static_cast<std::size_t>(Row("slider_004"))] = 200;
    Paint();
    const platform::PixelSize smaller{1213, 780};
    platform::headless::SetClientSize(window_, smaller);
    Paint();
    platform::CanvasPtr resized = std::move(target_);

    ReleaseStaticBackground(machine.ui);  // nothing left over from the old size
    Paint();
    const platform::PixelRect all{0, 0, smaller.width, smaller.height};
    EXPECT_EQ(RegionDifference(Window(), all, platform::CanvasImage(resized.get()), all), 0.0);
}

// A zoom keeps no scaled control picture of the old size: after a paint at the new size the
// copies are those a first paint at that size makes, and a paint at the same size keeps them.
TEST_F(PanelRenderTest, ScaledControlPicturesAreOnlyThoseOfTheCurrentSize) {
    const auto keys = [this] {
        std::vector<std::tuple<const platform::Image*, int, int>> made;
        for (const auto& [key, copy] : machine.ui.renderer.controlPictures.scaled) made.push_back(key);
        return made;
    };
    sequencer.transport.patternView = true;
    Paint();
    const auto atFirstSize = keys();
    ASSERT_FALSE(atFirstSize.empty());
    RebuildStaticBackground(machine.ui, window_);
    Paint();
    EXPECT_EQ(keys(), atFirstSize) << "a rebuild at the same size dropped what it can use";

    platform::headless::SetClientSize(window_, {1213, 780});
    RebuildStaticBackground(machine.ui, window_);  // as the size handler does
    Paint();
    const auto afterZoom = keys();
    ReleaseStaticBackground(machine.ui);
    Paint();
    EXPECT_EQ(afterZoom, keys());
}

TEST_F(PanelRenderTest, BackgroundHoldsTheSceneryAndNoControl) {
    RebuildStaticBackground(machine.ui, window_);
    const platform::Image* cache = StaticBackground(machine.ui);
    ASSERT_NE(cache, nullptr);
    // Opaque everywhere: the window never shows through the panel.
    int seeThrough = 0;
    for (int y = 0; y < kClientSize.height; y += 3) {
        for (int x = 0; x < kClientSize.width; x += 3) seeThrough += Alpha(platform::ReadPixel(cache, x, y)) != 255;
    }
    EXPECT_EQ(seeThrough, 0);
    // Under a key the cache shows the front panel, not the key.
    const int key = Row("bottone_001");
    const platform::PixelRect r = ElementClientRect(window_, key, 0);
    const uint32_t under = MeanColour(cache, MiddleThird(r));
    const uint32_t keyLook = MiddleColour(ElementImages[static_cast<std::size_t>(key)].normal.get());
    EXPECT_GT(ColourDistance(under, keyLook), 100);
    // Left of the cabinet, where no picture reaches, the empty panel colour.
    EXPECT_EQ(platform::ReadPixel(cache, 1, kClientSize.height / 2), 0xFF0F0F0Fu);
}

TEST_F(PanelRenderTest, EmptyClientReleasesTheBackground) {
    RebuildStaticBackground(machine.ui, window_);
    ASSERT_NE(StaticBackground(machine.ui), nullptr);
    platform::headless::SetClientSize(window_, {0, 0});
    RebuildStaticBackground(machine.ui, window_);
    EXPECT_EQ(StaticBackground(machine.ui), nullptr);
    EXPECT_EQ(StaticBackgroundSize(machine.ui), (platform::PixelSize{0, 0}));
    // A paint of the empty client asks for nothing and draws nothing.
    platform::CanvasPtr target = platform::CreateCanvas(4, 4);
    PaintPanel(machine.ui, window_, {0, 0, 4, 4}, target.get());
    EXPECT_EQ(platform::ReadPixel(platform::CanvasImage(target.get()), 1, 1), 0u);
}

// The scenery pictures as decoded, at full size: what the kept reductions must still look
// like. Decoded once for the suite, released after it.
std::vector<platform::ImagePtr> fullScenery;

// The scenery scaled straight from the full pictures in one high-quality step.
platform::CanvasPtr DirectScenery(platform::WindowHandle window) {
    const platform::PixelSize client = platform::ClientSize(window);
    platform::CanvasPtr canvas = platform::CreateCanvas(client.width, client.height);
    platform::SetCompositing(canvas.get(), platform::Compositing::replace);
    platform::SetInterpolation(canvas.get(), platform::Interpolation::highQualityBilinear);
    platform::ClearCanvas(canvas.get(), 0xFF0F0F0Fu);
    const double s = ViewScale(window);
    auto rounded = [](double v) { return static_cast<double>(static_cast<int32_t>(v + 0.5)); };
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
        if (!e.visible || IsDynamicElement(row)) continue;
        platform::DrawImage(canvas.get(), fullScenery[static_cast<std::size_t>(row)].get(),
                            {rounded(e.x * s), rounded(e.y * s), rounded(e.w * s), rounded(e.h * s)});
    }
    return canvas;
}

class SceneryScaleTest : public PanelRenderTest, public ::testing::WithParamInterface<platform::PixelSize> {
public:
    static void SetUpTestSuite() {
        fullScenery.resize(kLayoutRowCount);
        for (int row = 0; row < kLayoutRowCount; ++row) {
            const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
            if (!e.visible || IsDynamicElement(row)) continue;
            fullScenery[static_cast<std::size_t>(row)] = LoadEmbeddedImage(e.imageOff);
        }
    }
    static void TearDownTestSuite() { fullScenery.clear(); }
};

// The big pictures are kept reduced and scaled in steps; every row of the result must look
// like the full pictures scaled in one step, so no strip of it is shifted, doubled or missing.
TEST_P(SceneryScaleTest, MatchesScalingInOneStepRowByRow) {
    platform::headless::SetClientSize(window_, GetParam());
    RebuildStaticBackground(machine.ui, window_);
    const platform::CanvasPtr reference = DirectScenery(window_);
    const platform::Image* expected = platform::CanvasImage(reference.get());
    const platform::PixelSize size = GetParam();
    double worstRow = 0.0, total = 0.0;
    for (int y = 0; y < size.height; ++y) {
        const platform::PixelRect row{0, y, size.width, y + 1};
        const double d = RegionDifference(StaticBackground(machine.ui), row, expected, row);
        worstRow = std::max(worstRow, d);
        total += d;
    }
    EXPECT_LT(total / size.height, 1.6);
    EXPECT_LT(worstRow, 3.0);
}

std::string SizeName(const ::testing::TestParamInfo<platform::PixelSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

INSTANTIATE_TEST_SUITE_P(ClientSizes, SceneryScaleTest,
                         ::testing::Values(platform::PixelSize{1618, 1040}, platform::PixelSize{809, 520},
                                           platform::PixelSize{405, 260}, platform::PixelSize{2400, 1542}),
                         SizeName);

// Every window a zoom can give on the screen the pictures were kept for.
std::vector<platform::PixelSize> ZoomWindowSizes() {
    std::vector<platform::PixelSize> sizes;
    for (int percent = 25; percent <= 100; percent += 5) {
        const platform::PixelRect r = WindowSizeFor(percent / 100.0, kPictureScreen);
        sizes.push_back({r.right - r.left, r.bottom - r.top});
    }
    return sizes;
}

INSTANTIATE_TEST_SUITE_P(ZoomScales, SceneryScaleTest, ::testing::ValuesIn(ZoomWindowSizes()), SizeName);

}  // namespace
}  // namespace quillmark::testing
