#pragma once
// Runs the built percussomatic-render as a child process, the way a user would.

#include <string>
#include <vector>

#include "tests/files/TempFolder.h"
#include "tests/support/ChildProcess.h"

namespace quillmark::testing {

struct ToolRun {
    int exitStatus = -1;  // -1: did not start or did not exit normally
    std::string standardError;
};

// Runs the tool with arguments from the current directory; stderr is captured into a file
// inside scratch (a folder that is not the one the test inspects).
inline ToolRun RunRenderTool(const std::vector<std::string>& arguments, const TempFolder& scratch) {
    std::vector<std::string> command = {PERCUSSOMATIC_RENDER_TOOL};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::string errorPath = scratch / "stderr.txt";
    ToolRun run;
    run.exitStatus = RunProcess(command, errorPath);
    run.standardError = TempFolder::Read(errorPath);
    return run;
}

}  // namespace quillmark::testing
