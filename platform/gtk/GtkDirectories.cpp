// Where the program lives, for the desktop build: the folder of its own file.

#include <glib.h>

#include "platform/Files.h"
#include "platform/common/ExecutableDirectory.h"

namespace quillmark::platform {

std::string ProgramDirectory() { return ExecutableDirectory(); }

// GLib's answer, so the settings go where every other desktop program puts its own.
std::string UserConfigDirectory() {
    const char* folder = g_get_user_config_dir();
    return folder != nullptr && folder[0] == '/' ? std::string(folder) : ConfigDirectoryFromEnvironment();
}

}  // namespace quillmark::platform
