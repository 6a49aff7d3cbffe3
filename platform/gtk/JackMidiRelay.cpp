/*
 * Carries messages between two threads through a ring indexed by two ever-growing counters. Push
 * and Pop each advance their own counter. Run sleeps on the semaphore, then drains the ring into
 * the sink until the destructor sets stopping_.
 */
#include "platform/gtk/JackMidiRelay.h"

#include <cerrno>

namespace quillmark::platform::jack {

static_assert(std::atomic<std::size_t>::is_always_lock_free, "the process thread may not wait on a lock");

MidiRelay::MidiRelay(MidiBytesSink sink, void* context) : sink_(sink), context_(context) {
    sem_init(&wake_, 0, 0);
    thread_ = std::thread([this] { Run(); });
}

MidiRelay::~MidiRelay() {
    stopping_.store(true);
    // Posted after the flag is set, so a sleeping Run wakes and sees it.
    sem_post(&wake_);
    thread_.join();
    sem_destroy(&wake_);
}

void MidiRelay::Push(const PeriodMidiMessage& message) noexcept {
    const std::size_t pushed = pushed_.load(std::memory_order_relaxed);
    // Counters at 4100 and 4 differ by 4096: full.
    if (pushed - popped_.load(std::memory_order_acquire) == kCapacity) return;
    slots_[pushed & (kCapacity - 1)] = message;
    pushed_.store(pushed + 1, std::memory_order_release);
}

void MidiRelay::Wake() noexcept { sem_post(&wake_); }

bool MidiRelay::Pop(PeriodMidiMessage& message) noexcept {
    const std::size_t popped = popped_.load(std::memory_order_relaxed);
    if (popped == pushed_.load(std::memory_order_acquire)) return false;
    message = slots_[popped & (kCapacity - 1)];
    // Released only after the copy, since Push may then overwrite the slot.
    popped_.store(popped + 1, std::memory_order_release);
    return true;
}

void MidiRelay::Run() {
    while (true) {
        while (sem_wait(&wake_) != 0 && errno == EINTR) {
        }
        PeriodMidiMessage message;
        // One wake drains everything, so later wakes may find nothing.
        while (!stopping_.load(std::memory_order_relaxed) && Pop(message)) {
            sink_(context_, std::span<const uint8_t>(message.bytes.data(), message.size), true);
        }
        if (stopping_.load()) return;
    }
}

}  // namespace quillmark::platform::jack
