#pragma once
// The system's own words for a Win32 error code, for messages the user reads.

#include <string>

namespace quillmark::platform {

// One line, without the closing full stop and line break FormatMessageW adds; the code
// in figures when the system has no text for it.
std::string SystemErrorText(unsigned long error);

}  // namespace quillmark::platform
