/*
 * Builds the setup records for small tool windows and their controls, and paints their background
 * and buttons. CentredWindowSetup ties the geometry together: from one outer size it gets the
 * corner through CentredOver and the client size through ClientForOuter. The record goes back to
 * the caller, and no state is kept between calls.
 */
#include "ui/ToolWindowLook.h"

#include <algorithm>

namespace quillmark {

// Each side stops at 1, so an outer size below the allowance cannot give an empty or negative
// client: 300 by 200 gives 284 by 161, and 10 by 10 gives 1 by 1.
platform::PixelSize ClientForOuter(platform::PixelSize outer) {
    return {std::max(outer.width - kFrameAllowance.width, 1), std::max(outer.height - kFrameAllowance.height, 1)};
}

ScreenPoint CentredOver(platform::WindowHandle owner, platform::PixelSize outer) {
    platform::PixelRect area = platform::WindowScreenRect(owner);
    // A rectangle without width counts as no owner, and the whole screen takes its place.
    if (area.right <= area.left) {
        const platform::PixelSize screen = platform::ScreenSize();
        area = {0, 0, screen.width, screen.height};
    }
    // An owner from 100 to 500 and a width of 300 give 100 + 100 / 2 = 150. A window wider than
    // its owner gets a negative offset and overhangs it.
    return {area.left + (area.right - area.left - outer.width) / 2, area.top + (area.bottom - area.top - outer.height) / 2};
}

platform::ControlSetup MakeControl(platform::ControlKind kind, int32_t id, platform::PixelRect rect,
                                  std::u16string_view text, platform::ControlFont font, uint32_t lettering) {
    platform::ControlSetup setup;
    setup.kind = kind;
    setup.id = id;
    setup.rect = rect;
    setup.text = text;
    setup.font = font;
    setup.textArgb = lettering;
    return setup;
}

platform::ToolWindowSetup CentredWindowSetup(platform::WindowHandle owner, std::u16string_view title,
                                           platform::PixelSize outer, platform::ToolWindowDispatch dispatch,
                                           void* context) {
    const ScreenPoint corner = CentredOver(owner, outer);
    platform::ToolWindowSetup setup;
    setup.title = title;
    setup.owner = owner;
    setup.left = corner.x;
    setup.top = corner.y;
    setup.client = ClientForOuter(outer);
    setup.dispatch = dispatch;
    setup.context = context;
    return setup;
}

void DrawFlatButton(platform::Canvas* canvas, platform::PixelSize size, std::u16string_view caption,
                    const FlatButtonLook& look) {
    const platform::DrawRect box{0.0, 0.0, static_cast<double>(size.width), static_cast<double>(size.height)};
    // The fill covers the whole box, so it must come before the border and the caption.
    platform::FillRect(canvas, box, look.fill);
    platform::StrokeRect(canvas, box, 1.0, look.border);
    platform::TextStyle style;
    style.family = look.font.family;
    style.pixelSize = look.font.pixelSize;
    style.weight = look.font.weight;
    style.argb = look.lettering;
    style.align = platform::TextAlign::centre;
    style.centreVertically = true;
    platform::DrawTextInBox(canvas, caption, box, style);
}

void PaintToolBackground(platform::Canvas* canvas, platform::PixelSize client) {
    platform::FillRect(canvas, {0.0, 0.0, static_cast<double>(client.width), static_cast<double>(client.height)},
                       kToolBackground);
}

}  // namespace quillmark
