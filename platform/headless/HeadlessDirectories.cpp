/*
 * Answers where the program and the user's configuration live: the folder a test has set, or the
 * real lookup while none is set. Each override is a function-local static, built on first use, and
 * is read on every call, so a change shows in the next answer.
 */
#include "platform/headless/HeadlessDirectories.h"

#include "platform/Files.h"
#include "platform/common/ExecutableDirectory.h"

namespace quillmark::platform {
namespace {

std::string& ProgramDirectoryOverride() {
    static std::string folder;
    return folder;
}

std::string& UserConfigOverride() {
    static std::string folder;
    return folder;
}

}  // namespace

void SetUserConfigDirectoryOverride(const std::string& folder) { UserConfigOverride() = folder; }

std::string UserConfigDirectory() {
    const std::string& folder = UserConfigOverride();
    return folder.empty() ? ConfigDirectoryFromEnvironment() : folder;
}

void SetProgramDirectoryOverride(const std::string& folder) { ProgramDirectoryOverride() = folder; }

std::string ProgramDirectory() {
    const std::string& folder = ProgramDirectoryOverride();
    return folder.empty() ? ExecutableDirectory() : folder;
}

}  // namespace quillmark::platform
