#pragma once
// Test control over where the headless build says the program lives. The current
// directory needs no hook: tests chdir into a temporary folder.

#include <string>

namespace quillmark::platform {

// From now on ProgramDirectory answers folder; an empty folder restores the real answer.
void SetProgramDirectoryOverride(const std::string& folder);
// The same for UserConfigDirectory; unset, it follows the environment.
void SetUserConfigDirectoryOverride(const std::string& folder);

}  // namespace quillmark::platform
