// Resident memory over madvise and glibc's malloc_trim.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/Memory.h"

namespace quillmark::platform {

void ReleaseFilePages(const void* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) return;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) return;
    const auto page = static_cast<std::uintptr_t>(pageSize);
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    // Inward: a page shared with a neighbour may hold what someone still writes.
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + size) / page * page;
    if (end <= first) return;
    // A private file mapping never written to is read again from the file on the next touch.
    // Failure leaves the pages where they were, which costs memory and nothing else.
    (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // The decode threads' arenas and the main heap keep freed pages otherwise.
    (void)malloc_trim(0);
#endif
}

}  // namespace quillmark::platform
