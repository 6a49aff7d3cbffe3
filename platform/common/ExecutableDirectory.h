#pragma once
// Where the running program file lives and where per-user settings go, as the operating
// system says. Each files layer implements these; the desktop and headless builds answer
// ProgramDirectory and UserConfigDirectory (platform/Files.h) from them.

#include <string>

namespace quillmark::platform {

// The folder of the program file; the current directory when the system will not say.
std::string ExecutableDirectory();

// Linux: $XDG_CONFIG_HOME when absolute, else $HOME/.config; Windows: %APPDATA% when it is a
// full path. Empty without either.
std::string ConfigDirectoryFromEnvironment();

}  // namespace quillmark::platform
