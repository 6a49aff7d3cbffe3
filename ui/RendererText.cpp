#include "ui/Renderer.h"

namespace quillmark {

void DrawCenteredText(platform::Canvas* canvas, std::u16string_view text, const platform::PixelRect& rect,
                      double sizePx, uint32_t argb) {
    platform::TextStyle style;
    style.family = "Segoe UI";
    style.pixelSize = sizePx;
    style.weight = 400;
    style.argb = argb;
    style.align = platform::TextAlign::centre;
    style.centreVertically = true;
    style.flow = platform::TextFlow::wordWrap;
    platform::DrawTextInBox(canvas, text, ToDraw(rect), style);
}

}  // namespace quillmark
