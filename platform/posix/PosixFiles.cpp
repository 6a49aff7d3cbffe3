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
#include <vector>

#include "platform/Files.h"
#include "platform/common/ExecutableDirectory.h"
#include "platform/common/ReadToEnd.h"

namespace quillmark::platform {
namespace {

// ENOTDIR counts as not found because a parent in the path is a plain file: "a.txt/b" names
// nothing when a.txt is a file. Codes without a case, such as ENOSPC, become ioError.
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

// write() may take fewer bytes than offered, so the loop goes on from where it stopped: 10 bytes
// with 4 taken leaves 6 for the next call. On false, errno still holds the failed write's error
// for the caller; empty input succeeds without a call.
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

// Works on the text alone: "notes.txt" gives ".", "/notes.txt" gives "/", "/a/notes.txt" gives
// "/a".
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
        // Only a name already taken is worth another try. Any other failure returns -1 at once,
        // with errno left for the caller to read.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

// Bytes are filled in only when the status is ok; a failure partway through drops what was read.
FileBytes ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    FileBytes result;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the type check below
    // is reached. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.status = StatusFromErrno(errno);
        return result;
    }
    struct stat info {};
    // Asks the descriptor, not the path, so the checks hold for the opened file even if the name
    // is replaced meanwhile.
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
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        result.status = FileStatus::tooLarge;
        ::close(fd);
        return result;
    }

    std::string bytes;
    // The cap is passed on although the size was checked, since the file may grow between fstat
    // and the last read.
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

// The temporary file sits in the target's folder because rename cannot cross file systems. Until
// the rename the old file is untouched, so a failure leaves it whole, and a reader opening the
// path finds either the old content or the new.
FileWriteResult WriteFileReplacingWithReason(const std::string& path, std::string_view bytes) {
    const auto failed = [](int error) { return FileWriteResult{StatusFromErrno(error), std::strerror(error)}; };
    if (path.empty()) return failed(ENOENT);
    std::string temporaryPath;
    const int fd = CreateTemporaryBeside(path, temporaryPath);
    if (fd < 0) return failed(errno);

    // The data is synced before the rename, or a crash could leave the final name on incomplete
    // content.
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Taken at once, because close and unlink below may overwrite errno. It means something only
    // when written is false.
    int writeError = errno;
    // close can report a delayed write error. An earlier failure keeps its own code.
    if (::close(fd) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        ::unlink(temporaryPath.c_str());
        return failed(writeError);
    }
    if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporaryPath.c_str());
        return failed(renameError);
    }
    SyncFolder(ParentFolder(path));
    return {FileStatus::ok, {}};
}

FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes) {
    return WriteFileReplacingWithReason(path, bytes).status;
}

// For "/a/b" the prefixes tried are "/a" and "/a/b"; searching from position + 1 skips the leading
// slash.
FileStatus MakeDirectories(const std::string& path) {
    if (path.empty()) return FileStatus::notFound;
    // Walk the parents from the top, so each mkdir finds its parent in place.
    std::size_t position = 0;
    for (;;) {
        position = path.find('/', position + 1);
        const std::string prefix = path.substr(0, position);
        // EEXIST may also mean a plain file of that name; the stat at the end tells the two apart
        // for the last component.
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

// Adding an entry to a folder takes both write and search permission.
bool FolderWritable(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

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
        // readlink cuts a long target without saying so, so a result that fills the buffer may be
        // incomplete and is read again with twice the room.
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
