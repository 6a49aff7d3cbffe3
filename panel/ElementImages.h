#pragma once
// The decoded pictures of the panel elements: one pair per LayoutTable row, in row order.
// Built once at start-up after the drawing platform is up, released after the message loop.

#include <memory>
#include <vector>

#include "platform/Drawing.h"

namespace quillmark {

// Rows that name the same file share one decoded picture.
using SharedImage = std::shared_ptr<const platform::Image>;

struct ElementImagePair {
    SharedImage normal;
    SharedImage lit;  // declared last so a pair releases it first
};

extern std::vector<ElementImagePair> ElementImages;

// Releases every picture, then decodes the normal and the lit picture of every visible row,
// each distinct file once, several at a time. Scenery pictures are kept reduced to the
// largest size this screen shows them at (RendererScenery.h). A picture that does not load
// leaves that half of its pair empty.
void LoadElementImages();
// Releases every picture and empties the list.
void ReleaseElementImages();

}  // namespace quillmark
