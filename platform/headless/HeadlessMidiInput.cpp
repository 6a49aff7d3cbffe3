/*
 * Stands in for a MIDI driver with one shared record of listed ports, failing ids and the open
 * port's sink. The program lists and opens ports through it, while the test sets up the ports and
 * pushes bytes into the stored sink. Each function takes the same non-recursive mutex, so a sink
 * must not call back into these functions while it is being fed.
 */
#include "platform/headless/HeadlessMidiInput.h"

#include <algorithm>
#include <mutex>

namespace quillmark::platform {

namespace {

struct HeadlessMidi {
    std::mutex mutex;
    std::vector<MidiInputInfo> ports;
    std::vector<uint32_t> failing;
    std::optional<uint32_t> open;
    MidiBytesSink sink = nullptr;
    void* context = nullptr;
};

HeadlessMidi& State() {
    static HeadlessMidi state;
    return state;
}

}  // namespace

std::vector<MidiInputInfo> ListMidiInputPorts() {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    return s.ports;
}

bool OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context) {
    // Runs before the lock is taken, since closing takes the same mutex. The old port is closed
    // even when the new open then fails, so a failed open leaves nothing open.
    CloseMidiInputPort();
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    const bool listed = std::any_of(s.ports.begin(), s.ports.end(), [id](const MidiInputInfo& p) { return p.id == id; });
    if (!listed || sink == nullptr || std::find(s.failing.begin(), s.failing.end(), id) != s.failing.end()) return false;
    s.open = id;
    s.sink = sink;
    s.context = context;
    return true;
}

void CloseMidiInputPort() {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    s.open.reset();
    s.sink = nullptr;
    s.context = nullptr;
}

namespace headless {

void ResetHeadlessMidi() {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    s.ports.clear();
    s.failing.clear();
    s.open.reset();
    s.sink = nullptr;
    s.context = nullptr;
}

void SetHeadlessMidiPorts(std::vector<MidiInputInfo> ports) {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    // Replaces the list only: a port that is already open stays open even if it is no longer
    // listed.
    s.ports = std::move(ports);
}

void FailHeadlessMidiOpen(uint32_t id) {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    s.failing.push_back(id);
}

std::optional<uint32_t> OpenHeadlessMidiPort() {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    return s.open;
}

bool FeedHeadlessMidi(std::span<const uint8_t> bytes) {
    HeadlessMidi& s = State();
    // Held while the sink runs, as a driver holds its port: a close waits for delivery to end.
    const std::lock_guard lock(s.mutex);
    if (!s.open || s.sink == nullptr) return false;
    s.sink(s.context, bytes);
    return true;
}

bool FeedHeadlessMidi(std::initializer_list<uint8_t> bytes) {
    return FeedHeadlessMidi(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

}  // namespace headless

}  // namespace quillmark::platform
