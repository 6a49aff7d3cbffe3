// The scenery cache: the static elements scaled once per client size.

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "panel/Scenery.h"
#include "ui/Renderer.h"
#include "ui/RendererControlPictures.h"

namespace quillmark {

namespace {

constexpr uint32_t kEmptyPanelColour = 0xFF0F0F0Fu;

platform::CanvasPtr cache;
platform::PixelSize cacheSize;

// trunc(value + 0.5): an element thinner than half a pixel gets no size and is not drawn.
int32_t Rounded(double value) { return static_cast<int32_t>(value + 0.5); }

void DropCache() {
    cache.reset();
    cacheSize = {};
    ReleaseControlPictures();  // made for the old size
}

}  // namespace

void RebuildStaticBackground(platform::WindowHandle window) {
    const platform::PixelSize client = platform::ClientSize(window);
    if (client.width <= 0 || client.height <= 0) {
        DropCache();
        return;
    }
    cache = platform::CreateCanvas(client.width, client.height);
    cacheSize = cache != nullptr ? client : platform::PixelSize{};
    if (cache == nullptr) return;

    platform::Canvas* c = cache.get();
    // Every picture replaces what is under it, alpha included: nothing blends in this layer.
    platform::SetCompositing(c, platform::Compositing::replace);
    platform::SetInterpolation(c, platform::Interpolation::highQualityBilinear);
    platform::ClearCanvas(c, kEmptyPanelColour);

    const double s = ViewScale(window);
    for (int row = 0; row < kLayoutRowCount; ++row) {
        const LayoutElement& e = LayoutTable[row];
        if (!e.visible || IsDynamicElement(row)) continue;
        const int32_t w = Rounded(e.w * s);
        const int32_t h = Rounded(e.h * s);
        // Kept near the largest size it is ever shown at (ElementImages); for a smaller window
        // the high-quality filter halves it on the way.
        const platform::Image* picture = ElementImage(row);
        platform::DrawImage(c, picture,
                            {static_cast<double>(Rounded(e.x * s)), static_cast<double>(Rounded(e.y * s)),
                             static_cast<double>(w), static_cast<double>(h)},
                            ScenerySource(row, picture));
    }
}

void ReleaseStaticBackground() { DropCache(); }

const platform::Image* StaticBackground() { return platform::CanvasImage(cache.get()); }

platform::PixelSize StaticBackgroundSize() { return cacheSize; }

}  // namespace quillmark
