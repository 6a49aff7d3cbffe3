// The whole-file write of platform/Files.h, the same on every system: one piece through the
// replacing writer each files layer provides.

#include <utility>

#include "platform/Files.h"

namespace quillmark::platform {

FileWriteResult WriteFileReplacingWithReason(const std::string& path, std::string_view bytes) {
    FileWriteResult result;
    ReplacingFilePtr file = BeginReplacingFile(path, result);
    if (file == nullptr) return result;
    result = AppendToReplacingFile(*file, bytes);
    if (result.status != FileStatus::ok) return result;
    return CommitReplacingFile(std::move(file));
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes) {
    return WriteFileReplacingWithReason(path, bytes).status;
}

}  // namespace quillmark::platform
