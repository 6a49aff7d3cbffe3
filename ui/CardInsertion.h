#pragma once
// The card picture moving into the slot and resting there.

#include "platform/Window.h"

namespace quillmark {

// Takes the resting card out of the slot picture; the pattern and the panel stay as they are.
void EjectSlotCard(platform::WindowHandle window);

}  // namespace quillmark
