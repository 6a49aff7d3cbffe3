/*
 * The constructor opens the file and the destructor closes it, with Holding deciding from the
 * stored value whether there is anything to close.
 */
#include "tests/support/HeldFile.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include "platform/common/Utf16Text.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace quillmark::testing {

#ifdef _WIN32
HeldFile::HeldFile(const std::string& path) {
    const std::u16string wide = platform::Utf8ToUtf16(path);
    // Sharing only reads makes others' attempts to write or delete fail while this handle is open.
    handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
HeldFile::~HeldFile() {
    if (Holding()) CloseHandle(handle_);
}
bool HeldFile::Holding() const { return handle_ != INVALID_HANDLE_VALUE; }
#else
HeldFile::HeldFile(const std::string& path)
    : handle_(reinterpret_cast<void*>(static_cast<intptr_t>(::open(path.c_str(), O_RDONLY | O_CLOEXEC)))) {}
HeldFile::~HeldFile() {
    if (Holding()) ::close(static_cast<int>(reinterpret_cast<intptr_t>(handle_)));
}
// A failed open stores -1, which keeps its sign through the casts; descriptor 0 is valid although
// it is stored as a null pointer.
bool HeldFile::Holding() const { return reinterpret_cast<intptr_t>(handle_) >= 0; }
#endif

}  // namespace quillmark::testing
