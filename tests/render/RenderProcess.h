#pragma once
// Runs the built percussomatic-render as a child process, the way a user would.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/files/TempFolder.h"

extern char** environ;

namespace quillmark::testing {

struct ToolRun {
    int exitStatus = -1;  // -1: did not start or did not exit normally
    std::string standardError;
};

// Runs the tool with arguments from the current directory; stderr is captured into a file
// inside scratch (a folder that is not the one the test inspects).
inline ToolRun RunRenderTool(const std::vector<std::string>& arguments, const TempFolder& scratch) {
    std::vector<std::string> strings = {PERCUSSOMATIC_RENDER_TOOL};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string errorPath = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ToolRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.standardError = TempFolder::Read(errorPath);
    return run;
}

}  // namespace quillmark::testing
