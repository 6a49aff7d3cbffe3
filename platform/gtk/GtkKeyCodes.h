#pragma once
// GDK key values as the virtual-key codes (Windows numbering) the portable code reads.

#include <cstdint>

namespace quillmark::platform::gtkkeys {

// The virtual-key code of a key value, shifted or not (plus and equals are one key, as
// are minus and underscore); 0 for keys without one.
uint32_t VirtualKeyFor(unsigned int keyval);

}  // namespace quillmark::platform::gtkkeys
