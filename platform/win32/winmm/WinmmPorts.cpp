// Device names come from the capabilities alone, so a device keeps its name (and its
// profile) when device numbers move, and two of one make share both name and profile.
#include "platform/win32/winmm/WinmmPorts.h"

#include <cwchar>
#include <span>

#include "platform/common/MidiWord.h"
#include "platform/win32/files/WideText.h"

namespace quillmark::platform::winmm {

namespace {

// Which system a port belongs to, as the other systems' names say theirs.
constexpr char kSystemLabel[] = "winmm: ";
// A device that reports an empty name still needs one that is the same on every listing.
constexpr char kUnnamedInput[] = "MIDI input";
constexpr char kUnnamedOutput[] = "MIDI output";

template <class Caps, class Query>
std::vector<ListedDevice> ListAny(uint32_t count, const Query& query, const char* unnamed) {
    std::vector<ListedDevice> devices;
    for (uint32_t device = 0; device < count; ++device) {
        Caps caps{};
        if (!query(device, caps)) continue;
        // The name fills its field without a terminator when it is MAXPNAMELEN - 1 long or more.
        std::string product = Narrow(std::wstring_view(caps.szPname, wcsnlen(caps.szPname, MAXPNAMELEN)));
        if (product.empty()) product = unnamed;
        ListedDevice listed{device, kSystemLabel + product, 0};
        for (const ListedDevice& before : devices) {
            if (before.name == listed.name) ++listed.copy;
        }
        devices.push_back(std::move(listed));
    }
    return devices;
}

}  // namespace

std::vector<ListedDevice> ListDevices(uint32_t count, const CapsQuery& query) {
    return ListAny<MIDIINCAPSW>(count, query, kUnnamedInput);
}

std::vector<ListedDevice> ListOutputDevices(uint32_t count, const OutputCapsQuery& query) {
    return ListAny<MIDIOUTCAPSW>(count, query, kUnnamedOutput);
}

std::optional<DWORD> PackOutgoingMessage(std::span<const uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > 3) return std::nullopt;
    uint8_t unpacked[3] = {};
    DWORD word = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) word |= static_cast<DWORD>(bytes[i]) << (8 * i);
    // The status byte decides how many bytes the driver reads: they must be exactly these.
    if (UnpackMidiWord(static_cast<uint32_t>(word), unpacked) != bytes.size()) return std::nullopt;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] >= 0x80) return std::nullopt;
    }
    return word;
}

uint32_t PortIds::IdOf(const ListedDevice& device) {
    for (std::size_t id = 0; id < keys_.size(); ++id) {
        if (keys_[id].name == device.name && keys_[id].copy == device.copy) return static_cast<uint32_t>(id);
    }
    keys_.push_back({device.name, device.copy});
    return static_cast<uint32_t>(keys_.size() - 1);
}

std::optional<uint32_t> PortIds::DeviceOf(uint32_t id, const std::vector<ListedDevice>& now) const {
    if (id >= keys_.size()) return std::nullopt;
    const Key& key = keys_[id];
    for (const ListedDevice& device : now) {
        if (device.name == key.name && device.copy == key.copy) return device.device;
    }
    return std::nullopt;
}

bool HandOnMidiIn(UINT message, DWORD_PTR word, MidiBytesSink sink, void* context) {
    if ((message != MIM_DATA && message != MIM_MOREDATA) || sink == nullptr) return false;
    uint8_t bytes[3];
    const std::size_t length = UnpackMidiWord(static_cast<uint32_t>(word), bytes);
    if (length == 0) return false;
    sink(context, std::span<const uint8_t>(bytes, length), false);
    return true;
}

}  // namespace quillmark::platform::winmm
