// Where the program lives, for the desktop build: the folder of its own file.

#include "platform/Files.h"
#include "platform/posix/ExecutableDirectory.h"

namespace quillmark::platform {

std::string ProgramDirectory() { return ExecutableDirectory(); }

}  // namespace quillmark::platform
