/*
 * Stands in for MIDI output ports by recording each accepted message instead of playing it. A port
 * name has to be listed before it can be opened, and sends through the handle add to one shared
 * record, which a test waits on and then takes. One mutex guards the listing, the open handles and
 * the record, so sends may come from another thread than the test's.
 */
#include "platform/headless/HeadlessMidiOutput.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace quillmark::platform {

struct MidiOutputPort {
    std::string name;
    // Guarded by the state's mutex. It is not set back to false, even when the name is listed
    // again.
    bool gone = false;
};

namespace {

struct HeadlessMidiOut {
    std::mutex mutex;
    std::condition_variable sent;
    std::vector<std::string> ports;
    // Held by pointer so that a handle keeps its address when the vector grows or another port
    // closes.
    std::vector<std::unique_ptr<MidiOutputPort>> open;
    std::vector<headless::SentOutMessage> record;
};

HeadlessMidiOut& State() {
    static HeadlessMidiOut state;
    return state;
}

// The caller must hold the mutex.
bool Listed(const HeadlessMidiOut& s, std::string_view name) {
    return std::find(s.ports.begin(), s.ports.end(), name) != s.ports.end();
}

}  // namespace

std::vector<std::string> ListMidiOutputPorts() {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    return s.ports;
}

MidiOutputHandle OpenMidiOutputPort(std::string_view name) {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    if (!Listed(s, name)) return nullptr;
    s.open.push_back(std::make_unique<MidiOutputPort>(MidiOutputPort{std::string(name), false}));
    return s.open.back().get();
}

bool SendMidiOutput(MidiOutputHandle port, std::span<const uint8_t> bytes, std::chrono::steady_clock::time_point due) {
    // Accepts one to three bytes starting with a status byte, whose top bit is set: 0x90 0x3C 0x64
    // passes, while 0x3C 0x64 is refused. The length is not compared with what the status calls
    // for.
    if (port == nullptr || bytes.empty() || bytes.size() > 3 || bytes[0] < 0x80) return false;
    HeadlessMidiOut& s = State();
    {
        const std::lock_guard lock(s.mutex);
        if (port->gone) return false;
        // The due time is only noted; the message is recorded at once, even when it is due later.
        s.record.push_back({port->name, std::vector<uint8_t>(bytes.begin(), bytes.end()), due,
                            std::chrono::steady_clock::now()});
    }
    s.sent.notify_all();
    return true;
}

bool MidiOutputGone(MidiOutputHandle port) {
    if (port == nullptr) return true;
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    return port->gone;
}

void CloseMidiOutputPort(MidiOutputHandle port) {
    if (port == nullptr) return;
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    // Matches by address, so other handles open on the same name stay open.
    std::erase_if(s.open, [port](const auto& p) { return p.get() == port; });
}

namespace headless {

// Open ports are left in place: their handles still send and still count as open until closed.
void ResetHeadlessMidiOutput() {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    s.ports.clear();
    s.record.clear();
}

void SetHeadlessMidiOutputPorts(std::vector<std::string> ports) {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    s.ports = std::move(ports);
}

void VanishHeadlessMidiOutput(const std::string& name) {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    std::erase(s.ports, name);
    for (const auto& port : s.open) {
        if (port->name == name) port->gone = true;
    }
}

void ReturnHeadlessMidiOutput(const std::string& name) {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    // Listing a name that is already there changes nothing, so no duplicate appears.
    if (!Listed(s, name)) s.ports.push_back(name);
}

std::vector<SentOutMessage> TakeHeadlessMidiOutput() {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    std::vector<SentOutMessage> taken;
    // The swap leaves the record empty, so no message is taken twice.
    taken.swap(s.record);
    return taken;
}

bool WaitForHeadlessMidiOutput(std::size_t count, std::chrono::milliseconds timeout) {
    HeadlessMidiOut& s = State();
    std::unique_lock lock(s.mutex);
    // The condition is tested before sleeping, so messages already recorded count and a count of 0
    // returns true at once. It looks at the messages not yet taken, not at a running total.
    return s.sent.wait_for(lock, timeout, [&s, count] { return s.record.size() >= count; });
}

std::size_t OpenHeadlessMidiOutputCount() {
    HeadlessMidiOut& s = State();
    const std::lock_guard lock(s.mutex);
    return s.open.size();
}

}  // namespace headless

}  // namespace quillmark::platform
