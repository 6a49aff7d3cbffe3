// MIDI input through winmm's midiIn. Device numbers move when a device is plugged in or
// out, so a listed port keeps the name it was listed under (with how many devices of that
// name came before it), and opening looks it up again. Naming and the callback's unpacking
// are in winmm/WinmmPorts, where tests reach them.
//
// winmm calls midiInProc on a thread of its own, where no midiIn function may be called;
// it only turns the packed word back into bytes and hands them to the sink.
#include "platform/win32/Win32Api.h"
#include <mmsystem.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/MidiInput.h"
#include "platform/win32/winmm/WinmmPorts.h"

namespace quillmark::platform {

namespace {

// The ids of the run: shared by every machine of the process, so one machine's listing
// never moves another's choice.
struct Listing {
    std::mutex mutex;
    winmm::PortIds ids;
};

Listing& Ports() {
    static Listing listing;
    return listing;
}

std::vector<winmm::ListedDevice> CurrentDevices() {
    return winmm::ListDevices(midiInGetNumDevs(), [](uint32_t device, MIDIINCAPSW& caps) {
        return midiInGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR;
    });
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
    if (instance == 0) return;
    const auto* port = reinterpret_cast<const MidiInputPort*>(instance);
    winmm::HandOnMidiIn(message, word, port->sink, port->context);
}

}  // namespace

std::vector<MidiInputInfo> ListMidiInputPorts(AudioOutputHandle) {
    const std::vector<winmm::ListedDevice> devices = CurrentDevices();
    std::vector<MidiInputInfo> ports;
    Listing& listing = Ports();
    const std::lock_guard lock(listing.mutex);
    for (const winmm::ListedDevice& device : devices) ports.push_back({listing.ids.IdOf(device), device.name});
    return ports;
}

MidiInputHandle OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context, AudioOutputHandle) {
    if (sink == nullptr) return nullptr;
    const std::vector<winmm::ListedDevice> now = CurrentDevices();
    std::optional<uint32_t> device;
    {
        Listing& listing = Ports();
        const std::lock_guard lock(listing.mutex);
        device = listing.ids.DeviceOf(id, now);
    }
    if (!device) return nullptr;  // never listed, or gone since

    auto port = std::make_unique<MidiInputPort>();
    port->sink = sink;
    port->context = context;
    if (midiInOpen(&port->input, *device, reinterpret_cast<DWORD_PTR>(&OnMidiIn), reinterpret_cast<DWORD_PTR>(port.get()),
                   CALLBACK_FUNCTION) != MMSYSERR_NOERROR ||
        port->input == nullptr) {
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
