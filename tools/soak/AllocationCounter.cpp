/*
 * Counts calls to the OnAllocation hook in one atomic; relaxed order is enough because the count
 * guards no other data.
 */
#include "tools/soak/AllocationCounter.h"

#include <atomic>

#include "tests/support/ReplacedNew.h"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

void OnAllocation(void*, std::size_t) { allocations.fetch_add(1, std::memory_order_relaxed); }

namespace quillmark::soak {

uint64_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }

}  // namespace quillmark::soak
