// Where the program lives and where its settings go, for the Windows desktop build: the
// folder of its own .exe, and the user's roaming application data.

#include "platform/Files.h"
#include "platform/common/ExecutableDirectory.h"

namespace quillmark::platform {

std::string ProgramDirectory() { return ExecutableDirectory(); }

std::string UserConfigDirectory() { return ConfigDirectoryFromEnvironment(); }

}  // namespace quillmark::platform
