#pragma once
// Runs a program as a child process, the way a user would start it, and waits for it: its
// output is dropped, its error stream goes to a file, and its exit status comes back.
// Arguments and paths are UTF-8 on every system. (The system headers stay in the .cpp, so
// no test sees the Windows macros.)

#include <string>
#include <vector>

namespace quillmark::testing {

// The exit status, or -1 when the program did not start or did not end by exiting.
int RunProcess(const std::vector<std::string>& arguments, const std::string& errorPath);

}  // namespace quillmark::testing
