/*
 * Draws the overlay's centred text and its labelled boxes, whose captions go through the same text
 * routine and so wrap at the box's width.
 */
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

void DrawLabelledBox(platform::Canvas* canvas, const platform::PixelRect& rect, uint32_t fillArgb, uint32_t borderArgb,
                     std::u16string_view label, double sizePx, uint32_t labelArgb) {
    platform::FillRect(canvas, ToDraw(rect), fillArgb);
    // Stroked after the fill, which covers the whole rectangle and would hide the border.
    platform::StrokeRect(canvas, ToDraw(rect), 1.0, borderArgb);
    DrawCenteredText(canvas, label, rect, sizePx, labelArgb);
}

}  // namespace quillmark
