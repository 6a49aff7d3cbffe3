// MIDI input through winmm's midiIn. Device numbers move when a device is plugged in or
// out, so a listed port keeps the name it was listed under, and opening looks that name up
// again. Two devices of one make carry the same name; the second is listed as "... (2)".
//
// winmm calls midiInProc on a thread of its own, where no midiIn function may be called;
// it only turns the packed word back into bytes and hands them to the sink.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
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

// What one open device's callback needs; it lives until midiInClose has returned.
struct Delivery {
    MidiBytesSink sink = nullptr;
    void* context = nullptr;
};

struct MidiState {
    std::mutex mutex;  // guards everything below
    std::vector<std::string> listed;  // index = id: the listed name
    HMIDIIN input = nullptr;
    std::unique_ptr<Delivery> delivery;
};

MidiState& State() {
    static MidiState state;
    return state;
}

void CALLBACK OnMidiIn(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR word, DWORD_PTR) {
    if ((message != MIM_DATA && message != MIM_MOREDATA) || instance == 0) return;
    const auto* delivery = reinterpret_cast<const Delivery*>(instance);
    uint8_t bytes[3];
    const std::size_t length = UnpackMidiWord(static_cast<uint32_t>(word), bytes);
    if (length > 0) delivery->sink(delivery->context, std::span<const uint8_t>(bytes, length));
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

void CloseLocked(MidiState& s) {
    if (s.input != nullptr) {
        midiInStop(s.input);
        midiInReset(s.input);
        midiInClose(s.input);  // no callback runs after this returns
        s.input = nullptr;
    }
    s.delivery.reset();
}

}  // namespace

std::vector<MidiInputInfo> ListMidiInputPorts() {
    const std::vector<std::string> names = CurrentPortNames();
    std::vector<MidiInputInfo> ports;
    for (std::size_t i = 0; i < names.size(); ++i) ports.push_back({static_cast<uint32_t>(i), names[i]});
    MidiState& s = State();
    const std::lock_guard lock(s.mutex);
    s.listed = names;
    return ports;
}

bool OpenMidiInputPort(uint32_t id, MidiBytesSink sink, void* context) {
    MidiState& s = State();
    const std::lock_guard lock(s.mutex);
    CloseLocked(s);
    if (sink == nullptr || id >= s.listed.size()) return false;
    const std::vector<std::string> now = CurrentPortNames();
    UINT device = 0;
    while (device < now.size() && now[device] != s.listed[id]) ++device;
    if (device == now.size()) return false;  // gone since it was listed

    auto delivery = std::make_unique<Delivery>(Delivery{sink, context});
    HMIDIIN input = nullptr;
    if (midiInOpen(&input, device, reinterpret_cast<DWORD_PTR>(&OnMidiIn), reinterpret_cast<DWORD_PTR>(delivery.get()),
                   CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        return false;
    }
    if (midiInStart(input) != MMSYSERR_NOERROR) {
        midiInClose(input);
        return false;
    }
    s.input = input;
    s.delivery = std::move(delivery);
    return true;
}

void CloseMidiInputPort() {
    MidiState& s = State();
    const std::lock_guard lock(s.mutex);
    CloseLocked(s);
}

}  // namespace quillmark::platform
