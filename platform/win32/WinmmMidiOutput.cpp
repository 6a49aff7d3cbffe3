// MIDI output through winmm's midiOut. Ports are named as the inputs are ("winmm: " and the
// product name) and opened by name in a fresh listing, since device numbers move when
// devices come and go. A refused midiOutShortMsg (the device unplugged) makes the port gone.
#include "platform/win32/Win32Api.h"
#include <mmsystem.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiOutput.h"
#include "platform/win32/winmm/WinmmPorts.h"

namespace quillmark::platform {

namespace {

std::vector<winmm::ListedDevice> CurrentOutputs() {
    return winmm::ListOutputDevices(midiOutGetNumDevs(), [](uint32_t device, MIDIOUTCAPSW& caps) {
        return midiOutGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR;
    });
}

}  // namespace

struct MidiOutputPort {
    HMIDIOUT output = nullptr;
    std::string name;
    std::atomic<bool> gone{false};
};

std::vector<std::string> ListMidiOutputPorts() {
    std::vector<std::string> names;
    for (const winmm::ListedDevice& device : CurrentOutputs()) names.push_back(device.name);
    return names;
}

MidiOutputHandle OpenMidiOutputPort(std::string_view name) {
    for (const winmm::ListedDevice& device : CurrentOutputs()) {
        if (device.name != name) continue;
        auto port = std::make_unique<MidiOutputPort>();
        port->name = device.name;
        if (midiOutOpen(&port->output, device.device, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR ||
            port->output == nullptr) {
            return nullptr;
        }
        return port.release();
    }
    return nullptr;
}

bool SendMidiOutput(MidiOutputHandle port, std::span<const uint8_t> bytes, std::chrono::steady_clock::time_point) {
    if (port == nullptr || port->gone.load()) return false;
    const std::optional<DWORD> word = winmm::PackOutgoingMessage(bytes);
    if (!word) return false;
    if (midiOutShortMsg(port->output, *word) != MMSYSERR_NOERROR) {
        port->gone.store(true);
        return false;
    }
    return true;
}

bool MidiOutputGone(MidiOutputHandle port) {
    if (port == nullptr || port->gone.load()) return true;
    for (const winmm::ListedDevice& device : CurrentOutputs()) {
        if (device.name == port->name) return false;
    }
    port->gone.store(true);
    return true;
}

void CloseMidiOutputPort(MidiOutputHandle port) {
    if (port == nullptr) return;
    midiOutReset(port->output);
    midiOutClose(port->output);
    delete port;
}

}  // namespace quillmark::platform
