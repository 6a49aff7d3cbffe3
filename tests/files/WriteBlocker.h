#pragma once
// Makes the next replacing writes of a file fail while it lives, the way each system
// really fails them: on POSIX a file-size limit (EFBIG, like a full disk, and it works
// even for root); on Windows another program holding the file open without letting it
// be replaced, as an editor or a virus scanner does.

#include <string>

#ifdef _WIN32
#include "platform/win32/files/WideText.h"
// The Windows headers without the macros that rename the portable headers' names.
#include "platform/win32/Win32Api.h"
#else
#include "tests/files/FileSizeLimit.h"
#endif

namespace quillmark::testing {

#ifdef _WIN32
class WriteBlocker {
public:
    explicit WriteBlocker(const std::string& path)
        : handle_(CreateFileW(platform::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~WriteBlocker() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    WriteBlocker(const WriteBlocker&) = delete;
    WriteBlocker& operator=(const WriteBlocker&) = delete;
    bool Holding() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
#else
class WriteBlocker {
public:
    explicit WriteBlocker(const std::string&) : limit_(4) {}
    bool Holding() const { return true; }

private:
    FileSizeLimit limit_;
};
#endif

}  // namespace quillmark::testing
