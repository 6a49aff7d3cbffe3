#pragma once
// Counts the heap allocations made on this thread while a stretch of code runs: the test
// host's malloc family stands in front of the C library's, so the plugin's allocations,
// through operator new or malloc itself, pass it too.

#include <cstdint>

namespace quillmark::plugin::testing {

// False in a sanitizer build, whose heap cannot be stood in front of.
bool AllocationsCountable();
// Starts counting on this thread; Stop returns what was counted since.
void StartCountingAllocations();
uint64_t StopCountingAllocations();

}  // namespace quillmark::plugin::testing
