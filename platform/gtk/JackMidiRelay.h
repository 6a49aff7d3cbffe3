#pragma once
// Hands the MIDI messages a JACK process callback read on to a MIDI sink, off the audio
// thread: the sink posts to the GUI, which allocates and locks, and the process callback may
// do neither. The callback pushes into a wait-free single-producer, single-consumer ring and
// wakes the relay's own thread with a POSIX semaphore (sem_post neither blocks nor
// allocates); that thread pops the messages and calls the sink.

#include <semaphore.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>

#include "platform/AudioOutput.h"
#include "platform/MidiInput.h"

namespace quillmark::platform::jack {

class Stream;

class MidiRelay {
public:
    // Starts the relay thread; messages pushed from now on go to sink with context.
    MidiRelay(MidiBytesSink sink, void* context);
    // Stops and joins the thread; once it returns the sink is not called again. Messages
    // still in the ring are dropped.
    ~MidiRelay();
    MidiRelay(const MidiRelay&) = delete;
    MidiRelay& operator=(const MidiRelay&) = delete;

    // Process thread only. A message that finds the ring full is dropped (the fill still
    // had it); Wake after the period's pushes.
    void Push(const PeriodMidiMessage& message) noexcept;
    void Wake() noexcept;

    // The JACK stream whose MIDI input feeds this relay, or null. Set and cleared by that
    // stream on the GUI thread (it detaches the relay when it closes first).
    Stream* carriedBy = nullptr;

private:
    bool Pop(PeriodMidiMessage& message) noexcept;
    void Run();

    // A power of two: indexes wrap by masking. Hundreds of periods of a busy clock.
    static constexpr std::size_t kCapacity = 4096;
    static_assert((kCapacity & (kCapacity - 1)) == 0);
    std::array<PeriodMidiMessage, kCapacity> slots_{};
    std::atomic<std::size_t> pushed_{0};  // written by the process thread only
    std::atomic<std::size_t> popped_{0};  // written by the relay thread only
    MidiBytesSink sink_;
    void* context_;
    std::atomic<bool> stopping_{false};
    sem_t wake_{};
    std::thread thread_;
};

}  // namespace quillmark::platform::jack
