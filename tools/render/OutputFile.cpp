/*
 * Each step goes to the files layer and its result through one check; after a failure file_ is
 * null, so later steps return false until Create starts afresh.
 */
#include "OutputFile.h"

#include <utility>

namespace quillmark::render {

bool OutputFile::Create(const std::string& path) {
    file_.reset();
    reason_.clear();
    platform::FileWriteResult result;
    file_ = platform::BeginReplacingFile(path, result);
    return Took(result);
}

bool OutputFile::Append(std::string_view bytes) {
    if (file_ == nullptr) return false;
    return Took(platform::AppendToReplacingFile(*file_, bytes));
}

bool OutputFile::OverwriteStart(std::string_view bytes) {
    if (file_ == nullptr) return false;
    return Took(platform::RewriteReplacingFileStart(*file_, bytes));
}

bool OutputFile::Commit() {
    if (file_ == nullptr) return false;
    return Took(platform::CommitReplacingFile(std::move(file_)));
}

bool OutputFile::Took(const platform::FileWriteResult& result) {
    if (result.status == platform::FileStatus::ok) return true;
    // A result without words still gets a non-empty reason, which the emptiness test needs to keep
    // the first failure's.
    if (reason_.empty()) reason_ = result.reason.empty() ? "input/output error" : result.reason;
    file_.reset();
    return false;
}

}  // namespace quillmark::render
