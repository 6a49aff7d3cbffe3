#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillmark::render {
namespace {

#ifdef _WIN32
std::wstring Widen(const std::string& text) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    return wide;
}
int OpenNew(const std::string& path) {
    return _wopen(Widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long WriteSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
bool SeekStart(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }
bool Sync(int fd) { return _commit(fd) == 0; }
bool Close(int fd) { return _close(fd) == 0; }
void Remove(const std::string& path) { _wunlink(Widen(path).c_str()); }
bool ReplaceWith(const std::string& from, const std::string& to, std::string& reason) {
    if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof text, nullptr);
    reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
    return false;
}
unsigned long ProcessId() { return GetCurrentProcessId(); }
#else
int OpenNew(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }
long long WriteSome(int fd, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t written = ::write(fd, data, size);
        if (written >= 0 || errno != EINTR) return written;
    }
}
bool SeekStart(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }
bool Sync(int fd) { return ::fsync(fd) == 0; }
bool Close(int fd) { return ::close(fd) == 0; }
void Remove(const std::string& path) { ::unlink(path.c_str()); }
bool ReplaceWith(const std::string& from, const std::string& to, std::string& reason) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}
unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }
#endif

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Create(const std::string& path) {
    Discard();
    reason_.clear();
    path_ = path;
    if (path.empty()) {
        errno = ENOENT;
        return Fail();
    }
    // A fresh name that nothing else uses: creating it exclusively never follows or reuses
    // what is there.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporaryPath_ = path + ".tmp-" + std::to_string(ProcessId()) + "-" + std::to_string(attempt);
        fd_ = OpenNew(temporaryPath_);
        if (fd_ >= 0) return true;
        if (errno != EEXIST) break;
    }
    temporaryPath_.clear();
    return Fail();
}

bool OutputFile::Append(std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        const long long written = WriteSome(fd_, bytes.data(), bytes.size());
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return Fail();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool OutputFile::OverwriteStart(std::string_view bytes) {
    if (fd_ < 0) return false;
    if (!SeekStart(fd_)) return Fail();
    return Append(bytes);
}

bool OutputFile::Commit() {
    if (fd_ < 0) return false;
    if (!Sync(fd_)) return Fail();
    const int fd = fd_;
    fd_ = -1;
    if (!Close(fd)) return Fail();
    if (!ReplaceWith(temporaryPath_, path_, reason_)) {
        Discard();
        return false;
    }
    temporaryPath_.clear();
    return true;
}

bool OutputFile::Fail() {
    if (reason_.empty()) reason_ = std::strerror(errno);
    Discard();
    return false;
}

void OutputFile::Discard() {
    if (fd_ >= 0) {
        const int saved = errno;
        Close(fd_);
        errno = saved;
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) Remove(temporaryPath_);
    temporaryPath_.clear();
}

}  // namespace quillmark::render
