#pragma once
// What the program's small windows share: the dark face and light lettering of the Effects
// window and the tempo dialog, the flat buttons they draw themselves, and where a window
// goes over its owner.

#include <cstdint>
#include <string_view>

#include "platform/Drawing.h"
#include "platform/ToolWindow.h"
#include "platform/Window.h"

namespace quillmark {

inline constexpr uint32_t kToolBackground = 0xFF1C1B19;  // RGB(28, 27, 25)
inline constexpr uint32_t kToolLettering = 0xFFE8DDC1;   // RGB(232, 221, 193)

// Window sizes are given as outer sizes; a caption and a frame take this much of them.
inline constexpr platform::PixelSize kFrameAllowance{16, 39};
platform::PixelSize ClientForOuter(platform::PixelSize outer);

// The screen corner that centres a window of this outer size over the owner (integer
// division toward zero); the screen's centre when there is no owner.
struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};
ScreenPoint CentredOver(platform::WindowHandle owner, platform::PixelSize outer);

struct FlatButtonLook {
    uint32_t fill = 0;
    uint32_t border = 0;
    uint32_t lettering = 0;
    platform::ControlFont font;
};

// A filled button with a 1-pixel border and its caption centred on one line.
void DrawFlatButton(platform::Canvas* canvas, platform::PixelSize size, std::u16string_view caption,
                    const FlatButtonLook& look);

// A client rectangle from its corner and size.
constexpr platform::PixelRect Box(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, x + width, y + height};
}

platform::ControlSetup MakeControl(platform::ControlKind kind, int32_t id, platform::PixelRect rect,
                                  std::u16string_view text, platform::ControlFont font, uint32_t lettering);

// A window of this outer size centred over the owner; its events go to dispatch with context.
platform::ToolWindowSetup CentredWindowSetup(platform::WindowHandle owner, std::u16string_view title,
                                           platform::PixelSize outer, platform::ToolWindowDispatch dispatch,
                                           void* context);

// Fills the client with the windows' dark face.
void PaintToolBackground(platform::Canvas* canvas, platform::PixelSize client);

}  // namespace quillmark
