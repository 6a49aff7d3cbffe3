// Every allocation of this test program starts out full of a loud non-zero pattern, so a
// frame the decoder forgets to write plays as noise here instead of hiding in a fresh page
// the kernel zeroed. Left to the sanitizer's own allocator (which fills new blocks itself)
// in sanitizer builds.

#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PERCUSSOMATIC_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PERCUSSOMATIC_SANITIZED_HEAP 1
#endif

#ifndef PERCUSSOMATIC_SANITIZED_HEAP

#include "tests/support/ReplacedNew.h"

// 0x7F7F7F7F is a float near 3.4e38: full scale once mixed.
void OnAllocation(void* block, std::size_t size) { std::memset(block, 0x7F, size); }

#endif
