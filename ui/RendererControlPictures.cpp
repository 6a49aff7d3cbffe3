#include "ui/RendererControlPictures.h"

#include <map>
#include <tuple>

namespace quillmark {

namespace {

// A fader's rectangle may be a pixel wider at one offset than at another, so one picture
// can have copies of two sizes.
using Key = std::tuple<const platform::Image*, int, int>;
std::map<Key, platform::CanvasPtr> scaled;

}  // namespace

const platform::Image* ScaledControlPicture(const platform::Image* picture, int width, int height) {
    if (picture == nullptr || width < 1 || height < 1) return picture;
    platform::CanvasPtr& copy = scaled[Key{picture, width, height}];
    if (copy == nullptr) {
        copy = platform::CreateCanvas(width, height);
        if (copy == nullptr) return picture;
        platform::SetCompositing(copy.get(), platform::Compositing::replace);
        platform::SetInterpolation(copy.get(), platform::Interpolation::highQualityBilinear);
        platform::DrawImage(copy.get(), picture, {0.0, 0.0, static_cast<double>(width), static_cast<double>(height)});
    }
    return platform::CanvasImage(copy.get());
}

void ReleaseControlPictures() { scaled.clear(); }

}  // namespace quillmark
