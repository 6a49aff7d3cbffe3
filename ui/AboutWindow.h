#pragma once
// The About window: the program's name, version, an introduction, the credits and the
// technical panel, painted by the program, with an EXIT button. At most one exists; EXIT and
// the close box destroy it. GUI thread only.

#include <cstdint>
#include <string_view>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark {

struct UiPart;

inline constexpr int32_t kAboutExitId = 8101;

struct AboutInfo {
    std::u16string_view title;
    std::u16string_view versionLine;
    std::u16string_view credits;
    std::u16string_view label;
    std::u16string_view introduction;
    std::u16string_view features;
    std::u16string_view footer;
    platform::WindowHandle window = nullptr;  // null while none exists
};

// The texts the window shows, with no window.
const AboutInfo& AboutTexts();

// Makes the UI's window, or restores and raises the one that exists. Nothing happens when
// it cannot be made.
void ShowAboutWindow(UiPart& ui, platform::WindowHandle owner);

// The window, null while there is none.
platform::WindowHandle AboutWindow(const UiPart& ui);

// Destroys the window if there is one (the end of the program).
void DestroyAboutWindow(UiPart& ui);

// Paints the window's client of the given size into canvas: off screen first, then one copy.
void PaintAbout(platform::Canvas* canvas, platform::PixelSize client, const AboutInfo& info);

}  // namespace quillmark
