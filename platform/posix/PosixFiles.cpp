// Files and directories over POSIX calls: whole-file reads with a size cap, replacing
// writes through a temporary file, folder creation, current and program directories.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/common/ExecutableDirectory.h"
#include "platform/common/ReadToEnd.h"

namespace quillmark::platform {
namespace {

// Maps POSIX calls to the platform layer's statuses and write results. A replacing write runs
// begin, appends, perhaps a rewrite of the start, then commit: bytes gather in a temporary file
// beside the target, which changes only at commit's rename. The ReplacingFile handle owns the
// descriptor and the temporary name, so dropping it before the rename discards the write. Failure
// reasons travel in errno, which has to be read before another call changes it.
FileStatus StatusFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return FileStatus::notFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileStatus::accessDenied;
    case EISDIR:
        return FileStatus::notAFile;
    default:
        return FileStatus::ioError;
    }
}

// close() that keeps errno of an earlier failure intact.
void CloseQuietly(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// write() may take fewer bytes than asked: of 10 bytes with 4 taken, the next round passes data +
// 4 and 6. After false, part of the bytes may already be in the file.
bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives ".", so the
// result is never empty.
std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be synced is no failure of the write.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Opens a fresh file beside path, with a name no other writer of this process or another
// one picks at the same time. O_EXCL keeps it from following or reusing anything there.
int CreateTemporaryBeside(const std::string& path, std::string& temporaryPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another number; a missing or forbidden folder would fail the
        // same way each time.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

FileBytes ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    FileBytes result;
    // O_NONBLOCK lets opening a FIFO return at once; without it the open would wait for a writer
    // and never reach the file type check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.status = StatusFromErrno(errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.status = StatusFromErrno(errno);
        CloseQuietly(fd);
        return result;
    }
    // Folders, pipes and devices are refused: a FIFO would block and a device never ends.
    if (!S_ISREG(info.st_mode)) {
        result.status = FileStatus::notAFile;
        ::close(fd);
        return result;
    }
    // Refuses by reported size before reading. The file may still grow meanwhile, so ReadToEnd
    // gets the cap as well and can answer tooLarge itself.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        result.status = FileStatus::tooLarge;
        ::close(fd);
        return result;
    }

    std::string bytes;
    const ReadToEndResult read = ReadToEnd(
        static_cast<std::size_t>(info.st_size), maxBytes,
        [fd](char* into, std::size_t room) -> long long {
            for (;;) {
                const ssize_t got = ::read(fd, into, room);
                if (got >= 0 || errno != EINTR) return got;
            }
        },
        bytes);
    if (read == ReadToEndResult::failed) {
        result.status = StatusFromErrno(errno);
        CloseQuietly(fd);
        return result;
    }
    ::close(fd);
    if (read == ReadToEndResult::tooLarge) {
        result.status = FileStatus::tooLarge;
        return result;
    }
    result.status = FileStatus::ok;
    result.bytes = std::move(bytes);
    return result;
}

// State of one replacing write. The dropper relies on fd being -1 when nothing is open and
// temporaryPath being empty when nothing is to be unlinked.
struct ReplacingFile {
    std::string path;
    std::string temporaryPath;
    int fd = -1;
};

// Dropping an uncommitted handle is how a write is abandoned. After a successful commit both
// fields are cleared and only the memory goes.
void ReplacingFileDropper::operator()(ReplacingFile* file) const {
    if (file == nullptr) return;
    if (file->fd >= 0) CloseQuietly(file->fd);
    if (!file->temporaryPath.empty()) ::unlink(file->temporaryPath.c_str());
    delete file;
}

namespace {

FileWriteResult FailedWrite(int error) { return {StatusFromErrno(error), std::strerror(error)}; }

}  // namespace

ReplacingFilePtr BeginReplacingFile(const std::string& path, FileWriteResult& result) {
    if (path.empty()) {
        result = FailedWrite(ENOENT);
        return nullptr;
    }
    ReplacingFilePtr file(new ReplacingFile{path, {}, -1});
    file->fd = CreateTemporaryBeside(path, file->temporaryPath);
    if (file->fd < 0) {
        result = FailedWrite(errno);
        // Cleared so the dropper unlinks nothing: after EEXIST the last name tried is a file
        // someone else made.
        file->temporaryPath.clear();
        return nullptr;
    }
    result = {FileStatus::ok, {}};
    return file;
}

FileWriteResult AppendToReplacingFile(ReplacingFile& file, std::string_view bytes) {
    if (file.fd < 0) return FailedWrite(EBADF);
    if (!WriteAll(file.fd, bytes)) return FailedWrite(errno);
    return {FileStatus::ok, {}};
}

// Overwrites from offset 0 without truncating and leaves the offset behind the new bytes. With 100
// bytes written and 8 rewritten, a later append would land at byte 8, so this belongs after the
// last append.
FileWriteResult RewriteReplacingFileStart(ReplacingFile& file, std::string_view bytes) {
    if (file.fd < 0) return FailedWrite(EBADF);
    if (::lseek(file.fd, 0, SEEK_SET) != 0) return FailedWrite(errno);
    return AppendToReplacingFile(file, bytes);
}

// Takes the handle over, so a failure before the rename also removes the temporary file. The sync
// comes first, so that the new name does not appear ahead of its data.
FileWriteResult CommitReplacingFile(ReplacingFilePtr file) {
    if (file == nullptr || file->fd < 0) return FailedWrite(EBADF);
    const bool synced = ::fsync(file->fd) == 0;
    const int syncError = errno;
    const int fd = file->fd;
    // Cleared before close(), so the dropper cannot close the same number again once another
    // thread has been given it.
    file->fd = -1;
    if (::close(fd) != 0 && synced) return FailedWrite(errno);
    if (!synced) return FailedWrite(syncError);
    if (::rename(file->temporaryPath.c_str(), file->path.c_str()) != 0) return FailedWrite(errno);
    file->temporaryPath.clear();  // renamed: nothing left to remove
    SyncFolder(ParentFolder(file->path));
    return {FileStatus::ok, {}};
}

FileStatus MakeDirectories(const std::string& path) {
    if (path.empty()) return FileStatus::notFound;
    // Walk the parents from the top, so each mkdir finds its parent in place.
    std::size_t position = 0;
    for (;;) {
        // Searching from position + 1 skips a leading slash: "/a/b" makes "/a", then "/a/b". At
        // npos, substr yields the whole path.
        position = path.find('/', position + 1);
        const std::string prefix = path.substr(0, position);
        // EEXIST can also mean a plain file. The final stat catches one at the end of the path;
        // one in the middle makes the next mkdir fail.
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return StatusFromErrno(errno);
        }
        if (position == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return StatusFromErrno(errno);
    return S_ISDIR(info.st_mode) ? FileStatus::ok : FileStatus::notAFile;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

bool PathExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool FolderWritable(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

// A short buffer shows as ERANGE and is doubled, for 8 tries at most: from 4096 bytes the last try
// has 524288. Other errors give an empty string.
std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

std::string ConfigDirectoryFromEnvironment() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return JoinPath(home, ".config");
    return {};
}

std::string ExecutableDirectory() {
    std::vector<char> buffer(PATH_MAX);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) break;
        // readlink cuts a long target silently and adds no terminator, so a length that fills the
        // buffer may be a cut path and is tried again larger.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            const std::string path(buffer.data(), static_cast<std::size_t>(length));
            if (path.empty() || path.front() != '/') break;
            return ParentFolder(path);
        }
        buffer.resize(buffer.size() * 2);
    }
    return CurrentDirectory();
}

}  // namespace quillmark::platform
