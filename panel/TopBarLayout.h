#pragma once
// Where the five buttons of the top bar sit for a client width. The two on the left keep
// their place; the three on the right keep their distance from the right edge. Kept with
// the layout so the tempo's repaint below the drawing floor finds its box.

#include <cstdint>

#include "platform/Window.h"

namespace quillmark {

struct TopBarRects {
    platform::PixelRect info;
    platform::PixelRect tempo;
    platform::PixelRect effects;
    platform::PixelRect midi;
    platform::PixelRect cards;
};

TopBarRects TopBarLayout(int32_t clientWidth);

}  // namespace quillmark
