// MIDI input through RtMidi. RtMidi picks one API and does not fall back, and its ALSA side
// throws where there is no sequencer device, so the ALSA sequencer and JACK are each opened
// on their own and every RtMidi error is caught or routed to a callback that keeps quiet.
// Each open port has an RtMidi client of its own, except a JACK port opened beside the
// machine's own JACK output: that one is connected to the output client's midi_in, so its
// messages reach the fill on their frames, and a relay thread hands them to the sink.

#include <RtMidi.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MidiInput.h"
#include "platform/gtk/AudioOutputDevice.h"
#include "platform/gtk/JackMidiRelay.h"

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
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    const char* label = "";
    std::string portName;  // as RtMidi names it; looked up again at opening
};

// Every port listed this run, index = id, only ever added to: an id keeps naming the same
// port whoever listed it since, so one machine's listing never moves another's choice.
struct ListedPorts {
    std::mutex mutex;
    std::vector<Listed> ports;
};

ListedPorts& Listing() {
    static ListedPorts listing;
    return listing;
}

uint32_t IdOf(ListedPorts& listing, const Listed& port) {
    for (std::size_t id = 0; id < listing.ports.size(); ++id) {
        if (listing.ports[id].api == port.api && listing.ports[id].portName == port.portName) {
            return static_cast<uint32_t>(id);
        }
    }
    listing.ports.push_back(port);
    return static_cast<uint32_t>(listing.ports.size() - 1);
}

}  // namespace

// One open port: its own RtMidi client, or the relay from the output's JACK client, and
// where its messages go. Sink and context are set before the port opens and never change
// while it is open.
struct MidiInputPort {
    std::unique_ptr<RtMidiIn> input;
    std::unique_ptr<jack::MidiRelay> relay;
    MidiBytesSink sink = nullptr;
    void* context = nullptr;
};

namespace {

void Deliver(double, std::vector<unsigned char>* message, void* userData) {
    const auto* port = static_cast<const MidiInputPort*>(userData);
    if (message == nullptr || message->empty() || port->sink == nullptr) return;
    port->sink(port->context, std::span<const uint8_t>(message->data(), message->size()), false);
}

void Shut(RtMidiIn& input) {
    try {
        input.cancelCallback();
        input.closePort();
    } catch (const RtMidiError&) {
    }
}

}  // namespace

std::vector<MidiInputInfo> ListMidiInputPorts(AudioOutputHandle audio) {
    const jack::Stream* const stream = JackStreamOf(audio);
    const std::string ownMidiOut = stream != nullptr && stream->CarriesMidi() ? stream->MidiOutName() : std::string();
    std::vector<Listed> found;
    for (const MidiApi& api : kApis) {
        if (!Available(api)) continue;
        const std::unique_ptr<RtMidiIn> probe = MakeInput(api.api);
        if (!probe) continue;
        try {
            const unsigned int count = probe->getPortCount();
            for (unsigned int i = 0; i < count; ++i) {
                const std::string name = probe->getPortName(i);
                const bool own = api.api == RtMidi::UNIX_JACK && !ownMidiOut.empty() && name == ownMidiOut;
                if (!name.empty() && !own) found.push_back({api.api, api.label, name});
            }
        } catch (const RtMidiError&) {
        }
    }
    std::vector<MidiInputInfo> ports;
    ListedPorts& listing = Listing();
    const std::lock_guard lock(listing.mutex);
    for (const Listed& port : found) ports.push_back({IdOf(listing, port), std::string(port.label) + ": " + port.portName});
    return ports;
}

MidiInputHandle OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context, AudioOutputHandle audio) {
    if (sink == nullptr) return nullptr;
    Listed wanted{};
    {
        ListedPorts& listing = Listing();
        const std::lock_guard lock(listing.mutex);
        if (id >= listing.ports.size()) return nullptr;
        wanted = listing.ports[id];
    }
    auto port = std::make_unique<MidiInputPort>();
    jack::Stream* const stream = JackStreamOf(audio);
    if (wanted.api == RtMidi::UNIX_JACK && stream != nullptr && stream->CarriesMidi()) {
        // RtMidi names a JACK port by its full name, which is what JACK connects by.
        port->relay = std::make_unique<jack::MidiRelay>(sink, context);
        if (!stream->AttachMidi(*port->relay, wanted.portName)) return nullptr;
        return port.release();
    }
    port->input = MakeInput(wanted.api);
    if (!port->input) return nullptr;
    port->sink = sink;
    port->context = context;
    RtMidiIn& input = *port->input;
    try {
        // Port numbers move as peers come and go; the name is what was chosen.
        const unsigned int count = input.getPortCount();
        unsigned int index = count;
        for (unsigned int i = 0; i < count && index == count; ++i) {
            if (input.getPortName(i) == wanted.portName) index = i;
        }
        if (index == count) return nullptr;
        // Clock and transport bytes are what sync runs on; system exclusive and active
        // sensing are dropped by the driver.
        input.ignoreTypes(true, false, true);
        input.setCallback(Deliver, port.get());
        input.openPort(index, kPortName);
        if (!input.isPortOpen()) {
            Shut(input);
            return nullptr;
        }
    } catch (const RtMidiError&) {
        Shut(input);
        return nullptr;
    }
    return port.release();
}

void CloseMidiInputPort(MidiInputHandle port) {
    if (port == nullptr) return;
    if (port->relay) {
        // A stream closed before its port has already detached the relay.
        if (jack::Stream* stream = port->relay->carriedBy) stream->DetachMidi(*port->relay);
        port->relay.reset();  // the relay's thread has ended once this returns
    } else {
        Shut(*port->input);
        port->input.reset();  // the driver's thread has ended once this returns
    }
    delete port;
}

}  // namespace quillmark::platform
