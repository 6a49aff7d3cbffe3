#pragma once
// Giving resident memory back to the system once start-up no longer needs it.

#include <cstddef>

namespace quillmark::platform {

// The caller will not read [bytes, bytes + size) again soon: the pages lying wholly inside it
// may leave the resident set, and a later read brings them back from the program's file. Only
// for bytes that are read-only for the whole run and mapped from that file (the embedded
// files); never for the heap or the stack, whose contents would be lost. Pages the range only
// shares with its neighbours stay.
void ReleaseFilePages(const void* bytes, std::size_t size);

// Hands back what the heap kept after frees (the big decodes of start-up), where the
// allocator allows it.
void ReturnFreedMemory();

}  // namespace quillmark::platform
