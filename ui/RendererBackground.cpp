// The scenery cache: the static elements scaled once per client size.

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "panel/Scenery.h"
#include "ui/Renderer.h"
#include "ui/RendererControlPictures.h"
#include "ui/UiPart.h"

namespace quillmark {

namespace {

constexpr uint32_t kEmptyPanelColour = 0xFF0F0F0Fu;

// trunc(value + 0.5): an element thinner than half a pixel gets no size and is not drawn.
int32_t Rounded(double value) { return static_cast<int32_t>(value + 0.5); }

void DropCache(RendererCache& cache) {
    cache.background.reset();
    cache.backgroundSize = {};
    ReleaseControlPictures(cache.controlPictures);  // made for the old size
}

}  // namespace

void RebuildStaticBackground(UiPart& ui, platform::WindowHandle window) {
    RendererCache& cache = ui.renderer;
    const platform::PixelSize client = platform::ClientSize(window);
    // What the old size needed goes before the new background is made, which can then take
    // its place in the heap; the control pictures of another size would never be used again.
    if (client != cache.backgroundSize || client.width <= 0 || client.height <= 0) {
        DropCache(cache);
        cache.returnFreedAfterPaint = true;
    } else {
        cache.background.reset();
    }
    if (client.width <= 0 || client.height <= 0) return;
    cache.background = platform::CreateCanvas(client.width, client.height);
    cache.backgroundSize = cache.background != nullptr ? client : platform::PixelSize{};
    if (cache.background == nullptr) return;

    platform::Canvas* c = cache.background.get();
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
        const platform::Image* picture = ElementImage(ui.sequencer, row);
        platform::DrawImage(c, picture,
                            {static_cast<double>(Rounded(e.x * s)), static_cast<double>(Rounded(e.y * s)),
                             static_cast<double>(w), static_cast<double>(h)},
                            ScenerySource(row, picture));
    }
}

void ReleaseStaticBackground(UiPart& ui) { DropCache(ui.renderer); }

const platform::Image* StaticBackground(const UiPart& ui) { return platform::CanvasImage(ui.renderer.background.get()); }

platform::PixelSize StaticBackgroundSize(const UiPart& ui) { return ui.renderer.backgroundSize; }

}  // namespace quillmark
