#pragma once
// Files and directories as the portable code sees them. Paths are narrow strings in the
// platform's own encoding (UTF-8 on Linux); file contents are bytes, never translated.
// Nothing here throws: every failure comes back as a FileStatus.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quillmark::platform {

enum class FileStatus {
    ok,
    notFound,       // no such file or folder
    notAFile,       // the path names a folder or a device, not a regular file
    tooLarge,       // longer than the caller's limit; nothing was kept
    accessDenied,
    ioError,        // any other failure of the system call
};

struct FileBytes {
    FileStatus status = FileStatus::ioError;
    std::string bytes;  // the whole file when status is ok, else empty
};

// Upper bound for files the program reads as a whole: every file it owns is a few
// kilobytes, so anything bigger is refused rather than swallowed.
inline constexpr std::size_t kDefaultReadLimit = 1u << 20;

// Reads a regular file whole. A file longer than maxBytes is refused with tooLarge.
FileBytes ReadWholeFile(const std::string& path, std::size_t maxBytes = kDefaultReadLimit);

// Writes bytes to a temporary file in the same folder, flushes it to disk and renames it
// over path. On any failure the temporary file is removed and whatever was at path stays.
FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes);

struct FileWriteResult {
    FileStatus status = FileStatus::ioError;
    std::string reason;  // the system's own words for a failure; empty when ok
};
// The same write, telling the user why it failed.
FileWriteResult WriteFileReplacingWithReason(const std::string& path, std::string_view bytes);

// The same write in pieces, for a file too long to hold (a render): each piece goes to the
// temporary file at once, and nothing reaches path until CommitReplacingFile. A file dropped
// uncommitted, or one whose write failed, is removed, and whatever was at path stays.
struct ReplacingFile;
struct ReplacingFileDropper {
    void operator()(ReplacingFile* file) const;
};
using ReplacingFilePtr = std::unique_ptr<ReplacingFile, ReplacingFileDropper>;
// Null, with the reason in result, when the temporary file cannot be made.
ReplacingFilePtr BeginReplacingFile(const std::string& path, FileWriteResult& result);
FileWriteResult AppendToReplacingFile(ReplacingFile& file, std::string_view bytes);
// Writes bytes over the file's start (a header whose sizes are known only at the end).
FileWriteResult RewriteReplacingFileStart(ReplacingFile& file, std::string_view bytes);
// Flushes the file to disk and renames it over path; the file is gone either way.
FileWriteResult CommitReplacingFile(ReplacingFilePtr file);

// Creates the folder and any missing parents; ok when it already exists as a folder.
FileStatus MakeDirectories(const std::string& path);

// folder + separator + name; name alone when folder is empty.
std::string JoinPath(std::string_view folder, std::string_view name);

// Whether something exists at path (file, folder or anything else).
bool PathExists(const std::string& path);
// Whether the program may create files in this folder; false when it is not a folder.
bool FolderWritable(const std::string& path);

// The process's current directory; empty when it cannot be found.
std::string CurrentDirectory();

// The folder holding the program file; the current directory when that cannot be found.
// The headless build lets tests point it elsewhere (platform/headless/HeadlessDirectories.h).
std::string ProgramDirectory();

// The user's own folder for settings: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config. Empty when neither can be found. The headless build lets tests point it
// elsewhere (platform/headless/HeadlessDirectories.h).
std::string UserConfigDirectory();

}  // namespace quillmark::platform
