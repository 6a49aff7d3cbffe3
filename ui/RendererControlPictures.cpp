/*
 * Keeps one scaled copy per picture, width and height, so the filtering is done at the first
 * request and later ones are a map lookup. The overload without a source part passes the whole
 * picture to the other, which does the work.
 */
#include "ui/RendererControlPictures.h"

namespace quillmark {

// A fader's rectangle may be a pixel wider at one offset than at another, so one picture
// can have copies of two sizes.
const platform::Image* ScaledControlPicture(ControlPictures& pictures, const platform::Image* picture, int width,
                                            int height) {
    return ScaledControlPicture(pictures, picture,
                                {0.0, 0.0, static_cast<double>(platform::ImageWidth(picture)),
                                 static_cast<double>(platform::ImageHeight(picture))},
                                width, height);
}

const platform::Image* ScaledControlPicture(ControlPictures& pictures, const platform::Image* picture,
                                            platform::DrawRect source, int width, int height) {
    if (picture == nullptr || width < 1 || height < 1) return picture;
    // A miss inserts a null entry, which stays null if the canvas cannot be made, so the next
    // request tries again. The source part is not in the key.
    platform::CanvasPtr& copy = pictures.scaled[{picture, width, height}];
    if (copy == nullptr) {
        copy = platform::CreateCanvas(width, height);
        if (copy == nullptr) return picture;
        platform::SetCompositing(copy.get(), platform::Compositing::replace);
        platform::SetInterpolation(copy.get(), platform::Interpolation::highQualityBilinear);
        platform::DrawImage(copy.get(), picture, {0.0, 0.0, static_cast<double>(width), static_cast<double>(height)},
                            source);
    }
    return platform::CanvasImage(copy.get());
}

// Destroys the canvases, so images handed out earlier must not be used afterwards.
void ReleaseControlPictures(ControlPictures& pictures) { pictures.scaled.clear(); }

}  // namespace quillmark
