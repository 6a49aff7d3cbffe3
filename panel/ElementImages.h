#pragma once
// The decoded pictures of the panel elements: one pair per LayoutTable row, in row order.
// Built once at start-up after the drawing platform is up, released after the message loop.

#include <vector>

#include "platform/Drawing.h"

namespace quillmark {

struct ElementImagePair {
    platform::ImagePtr normal;
    platform::ImagePtr lit;  // declared last so a pair releases it first
};

extern std::vector<ElementImagePair> ElementImages;

// Releases every picture, then decodes the normal and the lit picture of every visible row.
// A picture that does not load leaves that half of its pair empty.
void LoadElementImages();
// Releases every picture and empties the list.
void ReleaseElementImages();

}  // namespace quillmark
