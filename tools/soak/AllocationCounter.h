#pragma once
// Counts every operator new of the program, so a stretch of code can be shown to allocate
// nothing.

#include <cstdint>

namespace quillmark::soak {

uint64_t AllocationCount();

}  // namespace quillmark::soak
