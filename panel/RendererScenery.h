#pragma once
// Smaller copies of the big scenery pictures, so that scaling them to a client size starts
// near the size it ends at. Each is the picture reduced by a power of two; made when a size
// first needs it and kept until a size needs another one.

#include "platform/Drawing.h"

namespace quillmark {

struct SceneryPicture {
    const platform::Image* image = nullptr;
    platform::DrawRect source;  // the part of image that stands for the whole picture
};

// The picture of row, or a reduction of it no smaller than width x height, to be scaled
// from there to that size.
SceneryPicture ScenerySource(int row, const platform::Image* picture, int width, int height);
// Releases every reduction.
void ReleaseScenerySources();

}  // namespace quillmark
