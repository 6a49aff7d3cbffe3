#pragma once
// What the winmm MIDI input makes of the system's answers, apart from the calls themselves,
// so that tests can feed it made-up answers (Wine has no MIDI devices): how devices are
// named from their capabilities, which port id means which device, and what the callback
// hands on. Only platform/win32 and the Windows tests include this header.

#include "platform/win32/files/WindowsHeaders.h"
#include <mmsystem.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/MidiInput.h"

namespace quillmark::platform::winmm {

// midiInGetDevCapsW for one device number: true with caps filled, false when the query failed.
using CapsQuery = std::function<bool(uint32_t device, MIDIINCAPSW& caps)>;

struct ListedDevice {
    uint32_t device = 0;  // winmm's device number at the time of listing
    std::string name;     // "winmm: " + the product name; equal for devices of one make
    uint32_t copy = 0;    // how many devices of the same name come before it
};

// The devices 0 .. count - 1 in device order; a device whose query fails is left out.
std::vector<ListedDevice> ListDevices(uint32_t count, const CapsQuery& query);

// The same for the output devices (midiOutGetDevCapsW), named as the inputs are.
using OutputCapsQuery = std::function<bool(uint32_t device, MIDIOUTCAPSW& caps)>;
std::vector<ListedDevice> ListOutputDevices(uint32_t count, const OutputCapsQuery& query);

// The word midiOutShortMsg takes for one short message: the status byte in bits 0-7, its
// data bytes above; none for bytes that are no whole short message of 1 to 3 bytes.
std::optional<DWORD> PackOutgoingMessage(std::span<const uint8_t> bytes);

// Every (name, copy) listed this run, index = port id, only ever added to, so an id keeps
// naming the same port whoever listed since. Two devices of one make share a name (and so
// one profile) but not an id. Not locked: its owner locks.
class PortIds {
public:
    uint32_t IdOf(const ListedDevice& device);
    // The device number that port has in this listing, none when it is not in it.
    std::optional<uint32_t> DeviceOf(uint32_t id, const std::vector<ListedDevice>& now) const;

private:
    struct Key {
        std::string name;
        uint32_t copy = 0;
    };
    std::vector<Key> keys_;
};

// The callback's part: incoming data (MIM_DATA, MIM_MOREDATA) unpacked by its status byte
// and handed to sink; everything else, and what unpacks to nothing, is dropped. Returns
// whether the sink was called.
bool HandOnMidiIn(UINT message, DWORD_PTR word, MidiBytesSink sink, void* context);

}  // namespace quillmark::platform::winmm
