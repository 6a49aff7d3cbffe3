#include "platform/headless/HeadlessMidiInput.h"

#include "platform/headless/HeadlessAudio.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace quillmark::platform {

struct MidiInputPort {
    uint32_t id = 0;
    MidiBytesSink sink = nullptr;
    void* context = nullptr;
};

namespace {

struct HeadlessMidi {
    std::mutex mutex;
    std::vector<MidiInputInfo> ports;
    std::vector<uint32_t> failing;
    std::vector<std::unique_ptr<MidiInputPort>> open;  // in opening order
    // Ports a reset forgot while their owners still hold them: kept until closed, so a
    // stale handle is never mistaken for a newer port.
    std::vector<std::unique_ptr<MidiInputPort>> forgotten;
};

HeadlessMidi& State() {
    static HeadlessMidi state;
    return state;
}

// Takes the port out of `from`; whether it was there.
bool Remove(std::vector<std::unique_ptr<MidiInputPort>>& from, MidiInputHandle port) {
    const auto at = std::find_if(from.begin(), from.end(), [port](const auto& p) { return p.get() == port; });
    if (at == from.end()) return false;
    from.erase(at);
    return true;
}

}  // namespace

std::vector<MidiInputInfo> ListMidiInputPorts(AudioOutputHandle audio) {
    const std::string ownMidiOut = AudioOutputMidiOutName(audio);
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    std::vector<MidiInputInfo> ports = s.ports;
    if (!ownMidiOut.empty()) {
        std::erase_if(ports, [&](const MidiInputInfo& p) { return p.name == "JACK: " + ownMidiOut; });
    }
    return ports;
}

MidiInputHandle OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context, AudioOutputHandle) {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    const bool listed = std::any_of(s.ports.begin(), s.ports.end(), [id](const MidiInputInfo& p) { return p.id == id; });
    if (!listed || sink == nullptr || std::find(s.failing.begin(), s.failing.end(), id) != s.failing.end()) return nullptr;
    s.open.push_back(std::make_unique<MidiInputPort>(MidiInputPort{id, sink, context}));
    return s.open.back().get();
}

void CloseMidiInputPort(MidiInputHandle port) {
    if (port == nullptr) return;
    HeadlessMidi& s = State();
    // Taken while no feed is delivering, as a driver's close waits for its thread.
    const std::lock_guard lock(s.mutex);
    if (!Remove(s.open, port)) Remove(s.forgotten, port);
}

namespace headless {

void ResetHeadlessMidi() {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    s.ports.clear();
    s.failing.clear();
    for (auto& port : s.open) s.forgotten.push_back(std::move(port));
    s.open.clear();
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
    if (s.open.empty()) return std::nullopt;
    return s.open.back()->id;
}

std::size_t OpenHeadlessMidiPortCount() {
    HeadlessMidi& s = State();
    const std::lock_guard lock(s.mutex);
    return s.open.size();
}

bool FeedHeadlessMidi(std::span<const uint8_t> bytes) {
    HeadlessMidi& s = State();
    // Held while the sink runs, as a driver holds its port: a close waits for delivery to end.
    const std::lock_guard lock(s.mutex);
    if (s.open.empty()) return false;
    const MidiInputPort& port = *s.open.back();
    port.sink(port.context, bytes, false);
    return true;
}

bool FeedHeadlessMidi(std::initializer_list<uint8_t> bytes) {
    return FeedHeadlessMidi(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

}  // namespace headless

}  // namespace quillmark::platform
