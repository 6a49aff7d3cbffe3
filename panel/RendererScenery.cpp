#include "panel/RendererScenery.h"

#include <algorithm>
#include <array>
#include <vector>

#include "panel/LayoutTable.h"

namespace quillmark {

namespace {

struct Reduction {
    const platform::Image* from = nullptr;  // the picture it was made of
    int factor = 1;
    platform::CanvasPtr canvas;
};

std::array<Reduction, kLayoutRowCount> reductions;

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

}  // namespace

SceneryPicture ScenerySource(int row, const platform::Image* picture, int width, int height) {
    const SceneryPicture whole{picture, {0.0, 0.0, static_cast<double>(platform::ImageWidth(picture)),
                                         static_cast<double>(platform::ImageHeight(picture))}};
    if (row < 0 || row >= kLayoutRowCount || picture == nullptr || width < 1 || height < 1) return whole;
    const int factor = ReductionFactor(picture, width, height);
    if (factor == 1) return whole;
    Reduction& r = reductions[static_cast<std::size_t>(row)];
    if (r.from != picture || r.factor != factor || r.canvas == nullptr) {
        r.canvas.reset();  // before the new one is made: the big copies never overlap in memory
        r.canvas = Reduce(picture, factor);
        r.from = picture;
        r.factor = factor;
    }
    if (r.canvas == nullptr) return whole;
    return {platform::CanvasImage(r.canvas.get()),
            {0.0, 0.0, whole.source.width / factor, whole.source.height / factor}};
}

void ReleaseScenerySources() {
    for (Reduction& r : reductions) r = Reduction{};
}

}  // namespace quillmark
