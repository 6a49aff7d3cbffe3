// Files and directories over the wide-character Win32 calls. Paths arrive as UTF-8 and
// are widened for every call, so a folder named "Müller" or in Japanese works whatever the
// system's code page; contents are bytes, never translated (no text mode, no CR).

#include "platform/win32/files/WindowsHeaders.h"

#include <atomic>
#include <string>
#include <utility>

#include "platform/Files.h"
#include "platform/common/ExecutableDirectory.h"
#include "platform/common/ReadToEnd.h"
#include "platform/win32/files/SystemErrorText.h"
#include "platform/win32/files/WideText.h"

namespace quillmark::platform {
namespace {

// Folds the many Win32 codes into the few statuses callers tell apart. Any code not listed, a full
// disk for one, comes out as ioError.
FileStatus StatusFromError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return FileStatus::notFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return FileStatus::accessDenied;
    default:
        return FileStatus::ioError;
    }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Closes on every path out; CloseHandle keeps the error of an earlier failure intact.
class FileHandle {
public:
    // Takes ownership of the handle. INVALID_HANDLE_VALUE is accepted too, and closing it does
    // nothing.
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // The handle is forgotten even when closing fails, so the destructor never closes it a second
    // time. After a success the earlier error code is put back; after a failure CloseHandle's own
    // code stays for the caller.
    bool Close() {
        if (!Valid()) return true;
        const DWORD saved = GetLastError();
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        if (closed) SetLastError(saved);
        return closed;
    }

private:
    HANDLE handle_;
};

// WriteFile counts in a DWORD, so large contents go in pieces of at most 1 GiB: 3 GiB takes three
// calls if each one writes its piece in full. A short write only moves the start forward. Empty
// input succeeds without a call.
bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
        // A success that wrote nothing would repeat forever. It sets no error of its own, so one
        // is supplied for the callers that read GetLastError.
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// A fresh file beside path that nobody else opens meanwhile: CREATE_NEW never reuses or
// follows anything already there, and no sharing keeps other writers out.
HANDLE CreateTemporaryBeside(const std::string& path, std::wstring& temporaryPath) {
    // The process id keeps processes apart and the atomic counter keeps threads apart, as in
    // "notes.md.tmp-1234-0".
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = Widen(path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(counter.fetch_add(1)));
        const HANDLE file = CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another try; any other error would meet the next name
        // as well. On failure temporaryPath still holds the last name tried, though that file is
        // not ours.
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Length of the part no folder can be made of: "C:", "C:\", "\\server\share\" or "\".
std::size_t RootLength(std::string_view path) {
    // For "\\server\share\docs" the position goes from 2 to 9 past "server\" and to 15 past
    // "share\". A path that ends early, such as "\\server", is root as a whole.
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t position = 2;
        for (int part = 0; part < 2 && position < path.size(); ++part) {
            while (position < path.size() && !IsSeparator(path[position])) ++position;
            if (position < path.size()) ++position;
        }
        return position;
    }
    // "C:\docs" gives 3, while "C:docs", relative to the current folder of drive C, gives 2.
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

// An empty path yields the invalid value without setting an error code, so a caller that goes on
// to read GetLastError has to turn empty paths away first.
DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Widen(path).c_str());
}

// Gives an empty string when the path has no separator, which ExecutableDirectory takes as a
// failure.
std::string ParentFolder(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    if (slash == std::wstring_view::npos) return {};
    // "C:\program.exe" lives in "C:\", not in "C:" (the current folder of drive C).
    const bool driveRoot = slash == 2 && path[1] == L':';
    return Narrow(path.substr(0, driveRoot ? slash + 1 : slash));
}

}  // namespace

// The bytes are filled in only when the status is ok; every other outcome leaves them empty.
FileBytes ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    FileBytes result;
    if (path.empty()) {
        result.status = FileStatus::notFound;
        return result;
    }
    // Backup semantics let a folder open too, so it is told apart from a refused file.
    FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        result.status = StatusFromError(GetLastError());
        return result;
    }
    // Folders, pipes and devices (NUL, CON, COM1) are refused: a device never ends.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        result.status = FileStatus::notAFile;
        return result;
    }
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Refuses a large file before reading any of it, and makes the narrowing to size_t below
    // lossless. The size is still only a snapshot: the sharing flags let others write meanwhile,
    // so the limit is passed to the reading loop as well.
    if (size > maxBytes) {
        result.status = FileStatus::tooLarge;
        return result;
    }

    std::string bytes;
    const ReadToEndResult read = ReadToEnd(
        static_cast<std::size_t>(size), maxBytes,
        [&file](char* into, std::size_t room) -> long long {
            DWORD got = 0;
            // At the end of the file ReadFile succeeds with zero bytes, so 0 means the end and -1
            // a failure whose code is left in GetLastError.
            if (!ReadFile(file.Get(), into, room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &got, nullptr)) {
                return -1;
            }
            return got;
        },
        bytes);
    if (read != ReadToEndResult::ok) {
        result.status = read == ReadToEndResult::tooLarge ? FileStatus::tooLarge : StatusFromError(GetLastError());
        return result;
    }
    result.status = FileStatus::ok;
    result.bytes = std::move(bytes);
    return result;
}

// A replacement in progress. All writing goes to the temporary file, and path stays untouched
// until CommitReplacingFile moves the new file over it. A non-empty temporaryPath means there is a
// file to remove.
struct ReplacingFile {
    std::string path;
    std::wstring temporaryPath;
    HANDLE file = INVALID_HANDLE_VALUE;
};

// Dropping an uncommitted file abandons the replacement and leaves the target as it was. The
// handle is closed first, because the file was opened without sharing and could not be deleted
// while open.
void ReplacingFileDropper::operator()(ReplacingFile* file) const {
    if (file == nullptr) return;
    if (file->file != INVALID_HANDLE_VALUE) CloseHandle(file->file);
    if (!file->temporaryPath.empty()) DeleteFileW(file->temporaryPath.c_str());
    delete file;
}

namespace {

FileWriteResult FailedWrite(DWORD error) { return {StatusFromError(error), SystemErrorText(error)}; }

}  // namespace

// Sets result on every path out, and returns null exactly when it reports a failure.
ReplacingFilePtr BeginReplacingFile(const std::string& path, FileWriteResult& result) {
    if (path.empty()) {
        result = FailedWrite(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    ReplacingFilePtr file(new ReplacingFile{path, {}, INVALID_HANDLE_VALUE});
    file->file = CreateTemporaryBeside(path, file->temporaryPath);
    if (file->file == INVALID_HANDLE_VALUE) {
        result = FailedWrite(GetLastError());
        // Otherwise the dropper would delete a file of that name, which may belong to someone
        // else.
        file->temporaryPath.clear();
        return nullptr;
    }
    result = {FileStatus::ok, {}};
    return file;
}

// Writes at the current file position. A failure may leave part of the bytes in the temporary
// file, but the target is not affected.
FileWriteResult AppendToReplacingFile(ReplacingFile& file, std::string_view bytes) {
    if (file.file == INVALID_HANDLE_VALUE) return FailedWrite(ERROR_INVALID_HANDLE);
    if (!WriteAll(file.file, bytes)) return FailedWrite(GetLastError());
    return {FileStatus::ok, {}};
}

// Overwrites as many bytes as it is given and keeps the rest, with no truncation. The position
// then stays behind the rewritten part: after 8 bytes of a 100-byte file, a further append would
// start at 8, not at 100.
FileWriteResult RewriteReplacingFileStart(ReplacingFile& file, std::string_view bytes) {
    if (file.file == INVALID_HANDLE_VALUE) return FailedWrite(ERROR_INVALID_HANDLE);
    if (SetFilePointer(file.file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        return FailedWrite(GetLastError());
    }
    return AppendToReplacingFile(file, bytes);
}

// Takes ownership, so every failed return runs the dropper, which removes the temporary file. The
// contents are flushed before the move, so the target's name never passes to data not yet written
// out.
FileWriteResult CommitReplacingFile(ReplacingFilePtr file) {
    if (file == nullptr || file->file == INVALID_HANDLE_VALUE) return FailedWrite(ERROR_INVALID_HANDLE);
    const bool flushed = FlushFileBuffers(file->file) != 0;
    // Read before CloseHandle can overwrite it; it has a meaning only when the flush failed.
    const DWORD flushError = GetLastError();
    const HANDLE handle = file->file;
    // Cleared before closing, so the dropper cannot close the same handle again.
    file->file = INVALID_HANDLE_VALUE;
    // When both calls fail, the flush error is the one reported, as it came first. The handle must
    // be closed by now in any case, since a file opened without sharing cannot be moved.
    if (!CloseHandle(handle) && flushed) return FailedWrite(GetLastError());
    if (!flushed) return FailedWrite(flushError);
    if (!MoveFileExW(file->temporaryPath.c_str(), Widen(file->path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return FailedWrite(GetLastError());
    }
    file->temporaryPath.clear();  // moved: nothing left to remove
    return {FileStatus::ok, {}};
}

FileStatus MakeDirectories(const std::string& path) {
    if (path.empty()) return FileStatus::notFound;
    // Walk the parents from the top, so each CreateDirectoryW finds its parent in place.
    for (std::size_t position = RootLength(path); position <= path.size(); ++position) {
        // For "C:\a\b" the stops are at 4 and 6, giving "C:\a" and then the whole path.
        if (position != path.size() && !IsSeparator(path[position])) continue;
        const std::string prefix = path.substr(0, position);
        // The root is skipped, and so are prefixes ending in a separator, which come from doubled
        // or trailing ones. A folder already there is no error.
        if (prefix.size() > RootLength(path) && !IsSeparator(prefix.back()) &&
            !CreateDirectoryW(Widen(prefix).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            return StatusFromError(GetLastError());
        }
    }
    // CreateDirectoryW also reports ERROR_ALREADY_EXISTS for a plain file of that name, so the
    // result is checked to be a folder.
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return StatusFromError(GetLastError());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileStatus::ok : FileStatus::notAFile;
}

// An empty folder gives the name alone, so a relative path does not turn into one from the drive's
// root.
std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsSeparator(path.back())) path += '\\';
    path += name;
    return path;
}

// True for folders as well as files. Any failure to read the attributes, a refused access
// included, counts as absent.
bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool FolderWritable(const std::string& path) {
    const DWORD attributes = Attributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    // Folder permissions are lists the attributes do not show (and UAC may redirect
    // writes): the one sure answer is a file that is created and gone at once.
    static std::atomic<unsigned> counter{0};
    const std::wstring probe = Widen(JoinPath(path, ".write-probe-" + std::to_string(GetCurrentProcessId()) + "-" +
                                                        std::to_string(counter.fetch_add(1))));
    // The system deletes the probe when its handle closes, so nothing is left behind even if the
    // process ends in between.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return {};
        // On success the length leaves out the terminator and is therefore below the buffer size.
        // A folder of 300 characters first returns 301, then 300 from the enlarged buffer. The
        // loop repeats because another thread may change the folder between calls.
        if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
        buffer.resize(length);  // too small: length is the size needed
    }
    return {};
}

std::string ConfigDirectoryFromEnvironment() {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", buffer, 32768);
    // Zero means unset or empty; a length of the buffer size or more means the value did not fit.
    if (length == 0 || length >= 32768) return {};
    const std::string folder = Narrow(std::wstring_view(buffer, length));
    // Only a full path: a relative one would put the settings wherever the program started.
    const bool absolute = (folder.size() >= 3 && folder[1] == ':' && IsSeparator(folder[2])) ||
                          (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1]));
    // "C:\Users" and "\\server\share" pass; "C:docs" and "\docs" do not.
    return absolute ? folder : std::string();
}

std::string ExecutableDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) break;
        // Unlike GetCurrentDirectoryW, this call returns the buffer size when it cuts the path
        // short and never says how much is needed, hence the doubling: from 260 up to 33280 on the
        // eighth try.
        if (length < buffer.size()) {
            const std::string folder = ParentFolder(std::wstring_view(buffer.data(), length));
            if (folder.empty()) break;
            return folder;
        }
        buffer.resize(buffer.size() * 2);  // cut short: the path did not fit
    }
    // Reached when the program's own path cannot be had; this may be empty too.
    return CurrentDirectory();
}

}  // namespace quillmark::platform
