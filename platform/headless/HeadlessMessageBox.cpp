/*
 * Appends each message box to an in-memory list instead of showing it, copying text and caption
 * because the caller's views may not outlive the call.
 */
#include "platform/headless/HeadlessMessageBox.h"

namespace quillmark::platform {

namespace {
std::vector<headless::ShownMessageBox> shownBoxes;
}  // namespace

void ShowMessageBox(WindowHandle owner, std::u16string_view text, std::u16string_view caption, MessageBoxIcon icon) {
    shownBoxes.push_back({owner, std::u16string(text), std::u16string(caption), icon});
}

namespace headless {

std::vector<ShownMessageBox> ShownMessageBoxes() { return shownBoxes; }
void ResetMessageBoxes() { shownBoxes.clear(); }

}  // namespace headless
}  // namespace quillmark::platform
