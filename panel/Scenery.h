#pragma once
// The big scenery pictures are kept only as large as this screen can ever show them: the
// window is never larger than at the largest layout scale, so anything beyond that size is
// memory that no paint reads. A picture is reduced by a power of two, each step a 2 x 2 box.

#include <memory>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark {

// The size row is drawn at in the static background of the largest window this screen
// allows; 0 x 0 for a row outside the table or one that is not scenery.
platform::PixelSize LargestScenerySize(int row);

// The part of row's kept picture that stands for the whole element: a reduction by f rounds
// its sides up, and that extra edge pixel must not stretch the picture. The whole picture
// when it is not a reduction of one of the element's size.
platform::DrawRect ScenerySource(int row, const platform::Image* picture);

// picture reduced by the largest power of two that still covers width x height; picture
// itself when it cannot shrink that far or the reduction cannot be made. Safe to call from
// several threads at once for different pictures.
std::shared_ptr<const platform::Image> ReduceToCover(std::shared_ptr<const platform::Image> picture, int width,
                                                     int height);

}  // namespace quillmark
