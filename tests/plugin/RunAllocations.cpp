/*
 * Puts counting versions of the malloc family in front of glibc's: each adds to a per-thread
 * counter, then passes the request on unchanged. The counter moves only between
 * StartCountingAllocations and StopCountingAllocations called on the same thread. In a sanitizer
 * build the replacements are left out, so the count stays 0 and AllocationsCountable returns
 * false.
 */
#include "tests/plugin/RunAllocations.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PERCUSSOMATIC_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PERCUSSOMATIC_SANITIZER_HEAP 1
#endif
#endif

namespace {

thread_local bool counting = false;
thread_local uint64_t counted = 0;

[[maybe_unused]] void Count() {
    if (counting) ++counted;
}

}  // namespace

// A sanitizer's heap is its own: there the count is not taken.
#ifndef PERCUSSOMATIC_SANITIZER_HEAP
extern "C" {
// glibc's own entry points: calling malloc from its replacement would recurse without end. The
// blocks still come from glibc's heap, so free needs no counterpart here.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

extern "C" {

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    // One call counts once, whether the block grows, shrinks or stays in place.
    Count();
    return __libc_realloc(block, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    Count();
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : 12;  // ENOMEM
}

}  // extern "C"
#endif

namespace quillmark::plugin::testing {

#ifdef PERCUSSOMATIC_SANITIZER_HEAP
bool AllocationsCountable() { return false; }
#else
bool AllocationsCountable() { return true; }
#endif

void StartCountingAllocations() {
    // Each stretch starts from zero, so counts do not add up across stretches.
    counted = 0;
    counting = true;
}

uint64_t StopCountingAllocations() {
    counting = false;
    return counted;
}

}  // namespace quillmark::plugin::testing
