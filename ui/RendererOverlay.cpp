#include "ui/RendererOverlay.h"

namespace quillmark {

// The top bar, the card menu and the slot card draw here once they exist; until then the
// panel is all there is to see.
void DrawOverlay(platform::Canvas* /*frame*/, platform::WindowHandle /*window*/,
                 const platform::PixelRect& /*paintRect*/) {}

}  // namespace quillmark
