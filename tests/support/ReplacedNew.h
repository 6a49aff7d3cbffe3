#pragma once
// Replaces the global operator new and delete of the program that includes this, in exactly
// one of its source files, with malloc and free; every new block is handed to
// OnAllocation, which that file defines, before it is returned.

#include <cstddef>
#include <cstdlib>
#include <new>

void OnAllocation(void* block, std::size_t size);

namespace replaced_new {

inline void* Allocate(std::size_t size) {
    void* block = std::malloc(size != 0 ? size : 1);
    if (block == nullptr) throw std::bad_alloc();
    OnAllocation(block, size);
    return block;
}

}  // namespace replaced_new

void* operator new(std::size_t size) { return replaced_new::Allocate(size); }
void* operator new[](std::size_t size) { return replaced_new::Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
