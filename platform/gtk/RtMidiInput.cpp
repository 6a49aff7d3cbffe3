// MIDI input through RtMidi. RtMidi picks one API and does not fall back, and its ALSA side
// throws where there is no sequencer device, so the ALSA sequencer and JACK are each opened
// on their own and every RtMidi error is caught or routed to a callback that keeps quiet.

#include <RtMidi.h>
#include <unistd.h>

#include <memory>
#include <mutex>

#include "platform/MidiInput.h"

namespace quillmark::platform {

namespace {

// Our client and port, as a patchbay shows them: "Percussomatic-midi:midi_in" (the audio
// output already holds the plain program name).
constexpr char kClientName[] = "Percussomatic-midi";
constexpr char kPortName[] = "midi_in";

struct MidiApi {
    RtMidi::Api api;
    const char* label;
    const char* device;  // must exist for the API to be tried at all; null: always tried
};
// Without the sequencer device the ALSA side fails anyway, after printing to stderr.
constexpr MidiApi kApis[] = {{RtMidi::LINUX_ALSA, "ALSA", "/dev/snd/seq"}, {RtMidi::UNIX_JACK, "JACK", nullptr}};

bool Available(const MidiApi& api) { return api.device == nullptr || ::access(api.device, F_OK) == 0; }

// Errors and warnings come back as values the caller acts on; nothing is printed.
void IgnoreMidiError(RtMidiError::Type, const std::string&, void*) {}

std::unique_ptr<RtMidiIn> MakeInput(RtMidi::Api api) {
    try {
        auto input = std::make_unique<RtMidiIn>(api, kClientName);
        input->setErrorCallback(IgnoreMidiError);
        return input;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

struct Listed {
    RtMidi::Api api;
    std::string portName;  // as RtMidi names it; looked up again at opening
};

struct OpenInput {
    std::mutex mutex;  // guards everything below
    std::vector<Listed> listed;  // index = id
    std::unique_ptr<RtMidiIn> input;
    MidiBytesSink sink = nullptr;
    void* context = nullptr;
};

OpenInput& State() {
    static OpenInput state;
    return state;
}

void Deliver(double, std::vector<unsigned char>* message, void* userData) {
    auto* state = static_cast<OpenInput*>(userData);
    if (message == nullptr || message->empty() || state->sink == nullptr) return;
    state->sink(state->context, std::span<const uint8_t>(message->data(), message->size()));
}

}  // namespace

std::vector<MidiInputInfo> ListMidiInputPorts() {
    OpenInput& s = State();
    std::vector<Listed> found;
    std::vector<MidiInputInfo> ports;
    for (const MidiApi& api : kApis) {
        if (!Available(api)) continue;
        const std::unique_ptr<RtMidiIn> probe = MakeInput(api.api);
        if (!probe) continue;
        try {
            const unsigned int count = probe->getPortCount();
            for (unsigned int i = 0; i < count; ++i) {
                const std::string name = probe->getPortName(i);
                if (name.empty()) continue;
                ports.push_back({static_cast<uint32_t>(found.size()), std::string(api.label) + ": " + name});
                found.push_back({api.api, name});
            }
        } catch (const RtMidiError&) {
        }
    }
    const std::lock_guard lock(s.mutex);
    s.listed = std::move(found);
    return ports;
}

bool OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context) {
    CloseMidiInputPort();
    OpenInput& s = State();
    const std::lock_guard lock(s.mutex);
    if (sink == nullptr || id >= s.listed.size()) return false;
    const Listed wanted = s.listed[id];
    std::unique_ptr<RtMidiIn> input = MakeInput(wanted.api);
    if (!input) return false;
    try {
        // Port numbers move as peers come and go; the name is what was chosen.
        const unsigned int count = input->getPortCount();
        unsigned int index = count;
        for (unsigned int i = 0; i < count && index == count; ++i) {
            if (input->getPortName(i) == wanted.portName) index = i;
        }
        if (index == count) return false;
        s.sink = sink;
        s.context = context;
        // Clock and transport bytes are what sync runs on; system exclusive and active
        // sensing are dropped by the driver.
        input->ignoreTypes(true, false, true);
        input->setCallback(Deliver, &s);
        input->openPort(index, kPortName);
        if (!input->isPortOpen()) {
            s.sink = nullptr;
            return false;
        }
    } catch (const RtMidiError&) {
        s.sink = nullptr;
        return false;
    }
    s.input = std::move(input);
    return true;
}

void CloseMidiInputPort() {
    OpenInput& s = State();
    std::unique_ptr<RtMidiIn> input;
    {
        const std::lock_guard lock(s.mutex);
        input = std::move(s.input);
    }
    if (input) {
        try {
            input->cancelCallback();
            input->closePort();
        } catch (const RtMidiError&) {
        }
        input.reset();  // the driver's thread has ended once this returns
    }
    const std::lock_guard lock(s.mutex);
    s.sink = nullptr;
    s.context = nullptr;
}

}  // namespace quillmark::platform
