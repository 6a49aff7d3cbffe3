#pragma once
// A fixed ring between one writer thread and one reader thread: neither ever waits, locks or
// allocates, so the audio thread can hand things over to the GUI thread (and the MIDI thread
// to the audio thread). A full ring refuses the push and counts it; nothing is overwritten.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace quillmark {

template <class T, std::size_t kCapacity>
class WaitFreeQueue {
    static_assert(kCapacity >= 2 && (kCapacity & (kCapacity - 1)) == 0, "a power of two");

public:
    // Writer's side. False (and counted) when the ring is full.
    bool Push(const T& item) {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kCapacity) {
            refused_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        items_[tail & (kCapacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Reader's side. False when nothing is waiting.
    bool Pop(T& item) {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        item = items_[head & (kCapacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Pushes refused because the reader fell a whole ring behind.
    uint64_t RefusedCount() const { return refused_.load(std::memory_order_relaxed); }

private:
    std::array<T, kCapacity> items_{};
    // Apart, so the two threads do not share a cache line for their counters.
    alignas(64) std::atomic<uint64_t> head_{0};
    alignas(64) std::atomic<uint64_t> tail_{0};
    alignas(64) std::atomic<uint64_t> refused_{0};
};

}  // namespace quillmark
