// MIDI input through winmm's midiIn. Device numbers move when a device is plugged in or
// out, so a listed port keeps the name it was listed under, and opening looks that name up
// again. Two devices of one make carry the same name; the second is listed as "... (2)".
//
// winmm calls midiInProc on a thread of its own, where no midiIn function may be called;
// it only turns the packed word back into bytes and hands them to the sink.
#include "platform/win32/Win32Api.h"
#include <mmsystem.h>

#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MidiInput.h"
#include "platform/common/MidiWord.h"
#include "platform/win32/files/WideText.h"

namespace quillmark::platform {

namespace {

// Which system a port belongs to, as the other systems' names say theirs.
constexpr char kSystemLabel[] = "winmm: ";

// Every name listed this run, index = id, only ever added to: an id keeps naming the same
// port whoever listed it since, so one machine's listing never moves another's choice.
struct ListedNames {
    std::mutex mutex;
    std::vector<std::string> names;
};

ListedNames& Listing() {
    static ListedNames listing;
    return listing;
}

uint32_t IdOf(ListedNames& listing, const std::string& name) {
    for (std::size_t id = 0; id < listing.names.size(); ++id) {
        if (listing.names[id] == name) return static_cast<uint32_t>(id);
    }
    listing.names.push_back(name);
    return static_cast<uint32_t>(listing.names.size() - 1);
}

}  // namespace

// One open device and what its callback needs; the callback's part is set before the
// device opens and never changes until midiInClose has returned.
struct MidiInputPort {
    HMIDIIN input = nullptr;
    MidiBytesSink sink = nullptr;
    void* context = nullptr;
};

namespace {

void CALLBACK OnMidiIn(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR word, DWORD_PTR) {
    if ((message != MIM_DATA && message != MIM_MOREDATA) || instance == 0) return;
    const auto* port = reinterpret_cast<const MidiInputPort*>(instance);
    uint8_t bytes[3];
    const std::size_t length = UnpackMidiWord(static_cast<uint32_t>(word), bytes);
    if (length > 0) port->sink(port->context, std::span<const uint8_t>(bytes, length));
}

// The devices as they are now: names made unique in device order, so the same set of
// devices always gives the same names.
std::vector<std::string> CurrentPortNames() {
    std::vector<std::string> names;
    std::map<std::string, int> seen;
    const UINT count = midiInGetNumDevs();
    for (UINT device = 0; device < count; ++device) {
        MIDIINCAPSW caps{};
        std::string name;
        if (midiInGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR) {
            name = Narrow(std::wstring_view(caps.szPname, wcsnlen(caps.szPname, MAXPNAMELEN)));
        }
        if (name.empty()) name = "MIDI input " + std::to_string(device + 1);
        const int copy = ++seen[name];
        names.push_back(kSystemLabel + (copy == 1 ? name : name + " (" + std::to_string(copy) + ")"));
    }
    return names;
}

}  // namespace

std::vector<MidiInputInfo> ListMidiInputPorts() {
    const std::vector<std::string> names = CurrentPortNames();
    std::vector<MidiInputInfo> ports;
    ListedNames& listing = Listing();
    const std::lock_guard lock(listing.mutex);
    for (const std::string& name : names) ports.push_back({IdOf(listing, name), name});
    return ports;
}

MidiInputHandle OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context) {
    if (sink == nullptr) return nullptr;
    std::string wanted;
    {
        ListedNames& listing = Listing();
        const std::lock_guard lock(listing.mutex);
        if (id >= listing.names.size()) return nullptr;
        wanted = listing.names[id];
    }
    const std::vector<std::string> now = CurrentPortNames();
    UINT device = 0;
    while (device < now.size() && now[device] != wanted) ++device;
    if (device == now.size()) return nullptr;  // gone since it was listed

    auto port = std::make_unique<MidiInputPort>();
    port->sink = sink;
    port->context = context;
    if (midiInOpen(&port->input, device, reinterpret_cast<DWORD_PTR>(&OnMidiIn), reinterpret_cast<DWORD_PTR>(port.get()),
                   CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        return nullptr;
    }
    if (midiInStart(port->input) != MMSYSERR_NOERROR) {
        midiInClose(port->input);
        return nullptr;
    }
    return port.release();
}

void CloseMidiInputPort(MidiInputHandle port) {
    if (port == nullptr) return;
    midiInStop(port->input);
    midiInReset(port->input);
    midiInClose(port->input);  // no callback runs after this returns
    delete port;
}

}  // namespace quillmark::platform
