#include "ui/CardInsertion.h"

namespace quillmark {

void EjectSlotCard(platform::WindowHandle) {}  // hook: the card insertion fills this in

}  // namespace quillmark
