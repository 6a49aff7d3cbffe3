#pragma once
// The small modal dialog that names a punch card. GUI thread only.

#include <string>
#include <string_view>

#include "platform/TextPrompt.h"
#include "platform/Window.h"

namespace quillmark {

inline constexpr char16_t kTitleDialogCaption[] = u"Punch Card Title";

// Starts with text all selected; the field takes at most 32 characters. Not accepted when
// cancelled, closed, or when the dialog cannot be made.
platform::TextPromptAnswer ShowTitleDialog(platform::WindowHandle owner, std::u16string_view text);

}  // namespace quillmark
