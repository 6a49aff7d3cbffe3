// Every allocation of this test program starts out full of a loud non-zero pattern, so a
// frame the decoder forgets to write plays as noise here instead of hiding in a fresh page
// the kernel zeroed. Left to the sanitizer's own allocator (which fills new blocks itself)
// in sanitizer builds.

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PERCUSSOMATIC_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PERCUSSOMATIC_SANITIZED_HEAP 1
#endif

#ifndef PERCUSSOMATIC_SANITIZED_HEAP

namespace {

// 0x7F7F7F7F is a float near 3.4e38: full scale once mixed.
constexpr int kPoisonByte = 0x7F;

void* PoisonedBlock(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    std::memset(p, kPoisonByte, size);
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return PoisonedBlock(size); }
void* operator new[](std::size_t size) { return PoisonedBlock(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#endif
