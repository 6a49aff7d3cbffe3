// Resident memory on Windows: the working set.

#include "platform/win32/files/WindowsHeaders.h"

#include <cstdint>

#include "platform/Memory.h"

namespace quillmark::platform {

void ReleaseFilePages(const void* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) return;
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const auto page = static_cast<std::uintptr_t>(info.dwPageSize);
    if (page == 0) return;
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + size) / page * page;
    if (end <= first) return;
    // Unlocking pages that were never locked takes them out of the working set (the call
    // then reports ERROR_NOT_LOCKED); the image section pages them in again on a read.
    (void)VirtualUnlock(reinterpret_cast<void*>(first), end - first);
}

// The process heap gives its free blocks back by itself; nothing to ask for.
void ReturnFreedMemory() {}

}  // namespace quillmark::platform
