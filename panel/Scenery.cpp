#include "panel/Scenery.h"

#include <algorithm>
#include <vector>

#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutScale.h"
#include "panel/LayoutTable.h"

namespace quillmark {

namespace {

// The largest power of two the picture can shrink by and still cover width x height.
int ReductionFactor(const platform::Image* picture, int width, int height) {
    int factor = 1;
    while (platform::ImageWidth(picture) / (factor * 2) >= width &&
           platform::ImageHeight(picture) / (factor * 2) >= height) {
        factor *= 2;
    }
    return factor;
}

// Rows of the reduction made at a time: the halvings in between then need only strips of
// their own, never a whole intermediate picture.
constexpr int kStripRows = 64;

// Draws source rows [top, top + 2 * rows) and columns [0, 2 * width) at exactly half size;
// the source's edge pixels stand in for anything beyond it. Bilinear sampling at half size
// lands midway between two pixels each way and averages the four evenly: a box filter, and
// the fastest scaling there is.
void HalveInto(platform::Canvas* target, int targetTop, const platform::Image* source, int top, int width, int rows) {
    platform::DrawImage(target, source,
                        {0.0, static_cast<double>(targetTop), static_cast<double>(width), static_cast<double>(rows)},
                        {0.0, static_cast<double>(top), 2.0 * width, 2.0 * rows});
}

platform::CanvasPtr HalvingCanvas(int width, int height) {
    platform::CanvasPtr canvas = platform::CreateCanvas(width, height);
    platform::SetCompositing(canvas.get(), platform::Compositing::replace);
    platform::SetInterpolation(canvas.get(), platform::Interpolation::bilinear);
    return canvas;
}

// The picture reduced by factor (a power of two, at least 2) by halving it again and again.
platform::CanvasPtr Reduce(const platform::Image* picture, int factor) {
    int halvings = 0;
    while ((1 << halvings) < factor) ++halvings;
    // Sizes round up, so the last pixels of a side that does not divide evenly are kept: the
    // halving reads the edge pixel again for the missing half.
    std::vector<int> widths{platform::ImageWidth(picture)};
    for (int k = 1; k <= halvings; ++k) widths.push_back((widths.back() + 1) / 2);
    const int height = (platform::ImageHeight(picture) + factor - 1) / factor;
    if (widths.back() < 1 || height < 1) return nullptr;

    platform::CanvasPtr result = HalvingCanvas(widths.back(), height);
    if (result == nullptr) return nullptr;
    // One strip canvas per halving before the last.
    std::vector<platform::CanvasPtr> strips;
    for (int k = 1; k < halvings; ++k) {
        strips.push_back(HalvingCanvas(widths[static_cast<std::size_t>(k)], kStripRows << (halvings - k)));
        if (strips.back() == nullptr) return nullptr;
    }

    for (int top = 0; top < height; top += kStripRows) {
        const int rows = std::min(kStripRows, height - top);
        const platform::Image* source = picture;
        int sourceTop = top * factor;
        for (int k = 1; k <= halvings; ++k) {
            const int outRows = rows << (halvings - k);
            const bool last = k == halvings;
            platform::Canvas* target = last ? result.get() : strips[static_cast<std::size_t>(k - 1)].get();
            HalveInto(target, last ? top : 0, source, sourceTop, widths[static_cast<std::size_t>(k)], outRows);
            if (!last) {
                source = platform::CanvasImage(target);
                sourceTop = 0;
            }
        }
    }
    return result;
}

// trunc(value + 0.5), as the static background sizes its elements.
int Rounded(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

platform::PixelSize LargestScenerySize(int row) {
    if (row < 0 || row >= kLayoutRowCount || IsDynamicElement(row)) return {};
    const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
    if (!e.visible) return {};
    const platform::PixelRect window = WindowSizeFor(kMaxLayoutScale, platform::ScreenSize());
    const double s = ViewScaleFor({window.right - window.left, window.bottom - window.top});
    if (s <= 0.0) return {};
    return {Rounded(e.w * s), Rounded(e.h * s)};
}

platform::DrawRect ScenerySource(int row, const platform::Image* picture) {
    const int width = platform::ImageWidth(picture);
    const int height = platform::ImageHeight(picture);
    const platform::DrawRect whole{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    if (row < 0 || row >= kLayoutRowCount) return whole;
    const LayoutElement& e = LayoutTable[static_cast<std::size_t>(row)];
    for (int f = 2; f <= e.w && f <= e.h; f *= 2) {
        if (width == (e.w + f - 1) / f && height == (e.h + f - 1) / f) {
            return {0.0, 0.0, static_cast<double>(e.w) / f, static_cast<double>(e.h) / f};
        }
    }
    return whole;
}

std::shared_ptr<const platform::Image> ReduceToCover(std::shared_ptr<const platform::Image> picture, int width,
                                                     int height) {
    if (picture == nullptr || width < 1 || height < 1) return picture;
    const int factor = ReductionFactor(picture.get(), width, height);
    if (factor == 1) return picture;
    std::shared_ptr<platform::Canvas> reduced(Reduce(picture.get(), factor).release(), platform::CanvasDeleter{});
    if (reduced == nullptr) return picture;
    // The reduction lives as long as its canvas; hand out the canvas's bitmap.
    return {reduced, platform::CanvasImage(reduced.get())};
}

}  // namespace quillmark
