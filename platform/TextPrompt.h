#pragma once
// A small modal dialog asking for one line of text: a caption, a label, a field that starts
// with the given text all selected and the focus, OK (the default, also Enter) and CANCEL.
// The close box cancels. Centred over the owner, which takes no input meanwhile, while
// posted messages, timers and sound go on. GUI thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Window.h"

namespace quillmark::platform {

struct TextPrompt {
    std::u16string_view caption;
    std::u16string_view label;
    std::u16string_view text;
    std::size_t maxCharacters = 32;  // the field takes no more than this
};

struct TextPromptAnswer {
    bool accepted = false;
    std::u16string text;  // what the field held at OK; empty when cancelled
};

// Not accepted when the dialog cannot be made.
TextPromptAnswer AskForText(WindowHandle owner, const TextPrompt& prompt);

}  // namespace quillmark::platform
