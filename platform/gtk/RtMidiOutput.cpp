// MIDI output through RtMidi on the ALSA sequencer. RtMidi's ALSA side throws where there is
// no sequencer device, so it is not even tried without one, and every error is caught or
// routed to a callback that keeps quiet. ALSA drops a subscription whose destination left
// and takes sends all the same, so a port is gone once its destination is no longer listed
// by the port's own client; a failed send is gone too.

#include <RtMidi.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MidiOutput.h"

namespace quillmark::platform {

namespace {

constexpr char kClientName[] = "Percussomatic-midi-out";
constexpr char kPortName[] = "midi_out";
constexpr char kLabel[] = "ALSA: ";
constexpr char kSequencerDevice[] = "/dev/snd/seq";
constexpr char kOwnClients[] = "Percussomatic";

// Errors come back as values: with a flag to raise (the port's), a call that failed raises it.
void NoteMidiError(RtMidiError::Type, const std::string&, void* failed) {
    if (failed != nullptr) static_cast<std::atomic<bool>*>(failed)->store(true);
}

std::unique_ptr<RtMidiOut> MakeOutput(std::atomic<bool>* failed) {
    if (::access(kSequencerDevice, F_OK) != 0) return nullptr;
    try {
        auto output = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
        output->setErrorCallback(NoteMidiError, failed);
        return output;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::vector<std::string> PortNames(RtMidiOut& output) {
    std::vector<std::string> names;
    try {
        const unsigned int count = output.getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            std::string name = output.getPortName(i);
            if (!name.empty()) names.push_back(std::move(name));
        }
    } catch (const RtMidiError&) {
    }
    return names;
}

}  // namespace

// The client, and the name it was opened by; the mutex keeps the sender's thread and a
// question from another thread off the client at the same time.
struct MidiOutputPort {
    std::mutex mutex;
    std::unique_ptr<RtMidiOut> output;
    std::string portName;
    std::atomic<bool> gone{false};
    std::atomic<bool> failed{false};  // raised by the client's error callback
};

std::vector<std::string> ListMidiOutputPorts() {
    const std::unique_ptr<RtMidiOut> probe = MakeOutput(nullptr);
    if (!probe) return {};
    std::vector<std::string> names;
    for (const std::string& name : PortNames(*probe)) {
        // Our own clients' inputs (the MIDI input's "Percussomatic-midi") would loop back.
        if (!name.starts_with(kOwnClients)) names.push_back(kLabel + name);
    }
    return names;
}

MidiOutputHandle OpenMidiOutputPort(std::string_view name) {
    if (!name.starts_with(kLabel)) return nullptr;
    auto port = std::make_unique<MidiOutputPort>();
    port->output = MakeOutput(&port->failed);
    if (!port->output) return nullptr;
    port->portName = std::string(name.substr(sizeof kLabel - 1));
    const std::vector<std::string> names = PortNames(*port->output);
    for (unsigned int i = 0; i < names.size(); ++i) {
        if (names[i] != port->portName) continue;
        try {
            port->output->openPort(i, kPortName);
            if (port->output->isPortOpen()) return port.release();
        } catch (const RtMidiError&) {
        }
        return nullptr;
    }
    return nullptr;
}

bool SendMidiOutput(MidiOutputHandle port, std::span<const uint8_t> bytes, std::chrono::steady_clock::time_point) {
    if (port == nullptr || bytes.empty() || bytes.size() > 3 || bytes[0] < 0x80) return false;
    if (port->gone.load()) return false;
    const std::lock_guard lock(port->mutex);
    port->failed.store(false);
    try {
        port->output->sendMessage(bytes.data(), bytes.size());
    } catch (const RtMidiError&) {
        port->failed.store(true);
    }
    if (port->failed.load()) port->gone.store(true);
    return !port->gone.load();
}

bool MidiOutputGone(MidiOutputHandle port) {
    if (port == nullptr) return true;
    if (port->gone.load()) return true;
    const std::lock_guard lock(port->mutex);
    const std::vector<std::string> names = PortNames(*port->output);
    bool listed = false;
    for (const std::string& name : names) listed = listed || name == port->portName;
    if (!listed) port->gone.store(true);
    return !listed;
}

void CloseMidiOutputPort(MidiOutputHandle port) {
    if (port == nullptr) return;
    try {
        port->output->closePort();
    } catch (const RtMidiError&) {
    }
    delete port;
}

}  // namespace quillmark::platform
