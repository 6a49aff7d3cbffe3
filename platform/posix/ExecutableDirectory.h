#pragma once
// The folder of the running program file, as POSIX systems find it. Each platform build
// answers ProgramDirectory (platform/Files.h) from this; the headless one may override it.

#include <string>

namespace quillmark::platform {

// Parent folder of /proc/self/exe; the current directory when the link cannot be read.
std::string ExecutableDirectory();

// $XDG_CONFIG_HOME when absolute, else $HOME/.config; empty without either.
std::string ConfigDirectoryFromEnvironment();

}  // namespace quillmark::platform
