#pragma once
// The controls' pictures scaled to their size on screen, made at the first paint that needs
// them after a size change, so later paints only copy them.

#include <map>
#include <tuple>

#include "platform/Drawing.h"

namespace quillmark {

// The scaled copies of one window, known by their picture and size.
struct ControlPictures {
    std::map<std::tuple<const platform::Image*, int, int>, platform::CanvasPtr> scaled;
};

// picture scaled with high quality to exactly width x height; picture itself when the copy
// cannot be made.
const platform::Image* ScaledControlPicture(ControlPictures& pictures, const platform::Image* picture, int width,
                                            int height);
// The same from the part source of picture (in its pixels): a reduction whose sides were
// rounded up stands for the whole element without its extra edge. A picture is always
// scaled from the same part.
const platform::Image* ScaledControlPicture(ControlPictures& pictures, const platform::Image* picture,
                                            platform::DrawRect source, int width, int height);
// Forgets every scaled copy: the client size changed, or painting is over. Copies are known
// by their picture, so they must go before the pictures do.
void ReleaseControlPictures(ControlPictures& pictures);

}  // namespace quillmark
