#pragma once
// A modal message box owned by a window: the text, a caption, an icon and one OK button. It
// returns when the user has answered; the owner takes no input meanwhile, while posted
// messages, timers and sound go on. GUI thread only.

#include <string_view>

#include "platform/Window.h"

namespace quillmark::platform {

enum class MessageBoxIcon { Information, Warning, Error };

// Centred over the owner; with no owner (or one that is gone), centred on the screen.
void ShowMessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, MessageBoxIcon icon);

}  // namespace quillmark::platform
