#include "platform/headless/HeadlessDirectories.h"

#include "platform/Files.h"
#include "platform/posix/ExecutableDirectory.h"

namespace quillmark::platform {
namespace {

std::string& ProgramDirectoryOverride() {
    static std::string folder;
    return folder;
}

}  // namespace

void SetProgramDirectoryOverride(const std::string& folder) { ProgramDirectoryOverride() = folder; }

std::string ProgramDirectory() {
    const std::string& folder = ProgramDirectoryOverride();
    return folder.empty() ? ExecutableDirectory() : folder;
}

}  // namespace quillmark::platform
