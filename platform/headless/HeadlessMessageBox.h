#pragma once
// Test-facing side of the headless message boxes (platform/MessageBox.h): each box is
// recorded and answered at once.

#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace quillmark::platform::headless {

struct ShownMessageBox {
    WindowHandle owner = nullptr;
    std::u16string text;
    std::u16string caption;
    MessageBoxIcon icon = MessageBoxIcon::Information;
};

// Every box shown since the last reset, oldest first.
std::vector<ShownMessageBox> ShownMessageBoxes();
void ResetMessageBoxes();

}  // namespace quillmark::platform::headless
