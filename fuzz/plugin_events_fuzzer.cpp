// The events a host hands the plugin's run(): whatever the bytes, framed as a host frames its
// sequence (events in time order, each whole), the MIDI, positions and edits they make up
// are taken without a fault, every sample of the blocks rendered is finite, and the machine's
// state text saved after them restores to the very same text.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "plugin/MachineState.h"
#include "plugin/PluginUris.h"

// Plays the LV2 host for one long-lived plugin instance and turns the input into event sequences
// for it. Reader hands out the bytes, the Forge functions write them as atoms into the host's
// event buffer, and run() then renders from that buffer, block by block. Ports are connected once,
// so the same buffers serve every block and the events are forged anew before each run(). After
// the last block the saved state goes into a second machine, whose own text must match. The
// instance is not reset between inputs, so what one leaves can still be there for the next.
extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

namespace pl = quillmark::plugin;

// An id is the URI's place in the list plus one, since LV2 keeps 0 for "no id". A known URI gets
// its old id back and nothing is removed, so ids taken at instantiation still match those forged
// later.
struct UridMap {
    std::vector<std::string> uris;
    static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
        auto& self = *static_cast<UridMap*>(handle);
        for (std::size_t i = 0; i < self.uris.size(); ++i) {
            if (self.uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        }
        self.uris.emplace_back(uri);
        return static_cast<LV2_URID>(self.uris.size());
    }
};

// The bytes, read front to back; zeros once they run out.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    // Copies bytes in the machine's own order, so a float can come out as NaN or infinity. Input
    // that ends midway is filled up with zeros.
    template <typename T>
    T Value() {
        std::array<uint8_t, sizeof(T)> raw{};
        for (uint8_t& b : raw) b = Byte();
        T value;
        std::memcpy(&value, raw.data(), sizeof(T));
        return value;
    }
};

// Members are initialised in the order written, and the first ones build on each other: map points
// at urids, mapFeature at map, and instantiate() is given the feature list. Moving instance above
// them would hand it pointers to members not yet set, and a copied Host would still point into the
// old one.
struct Host {
    UridMap urids;
    LV2_URID_Map map{&urids, &UridMap::Map};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[2] = {&mapFeature, nullptr};
    const LV2_Descriptor* descriptor = lv2_descriptor(0);
    LV2_Handle instance = descriptor->instantiate(descriptor, 48000.0, "", features);
    std::array<float, pl::kControlCount> controls = pl::DefaultControls();
    std::array<uint64_t, 4096> events{};  // the sequence the host writes, 8-byte aligned
    std::array<uint64_t, 4096> notify{};
    std::array<float, 1024> left{}, right{};
    std::array<std::array<float, 1024>, quillmark::kInstrumentCount> instruments{};
    LV2_Atom_Forge forge{};

    Host() {
        descriptor->connect_port(instance, pl::kEventsInPort, events.data());
        descriptor->connect_port(instance, pl::kLeftOutPort, left.data());
        descriptor->connect_port(instance, pl::kRightOutPort, right.data());
        for (uint32_t c = 0; c < pl::kControlCount; ++c) descriptor->connect_port(instance, pl::kFirstControlPort + c, &controls[c]);
        descriptor->connect_port(instance, pl::kNotifyPort, notify.data());
        for (uint32_t i = 0; i < quillmark::kInstrumentCount; ++i) {
            descriptor->connect_port(instance, pl::kFirstInstrumentOutPort + i, instruments[i].data());
        }
        if (descriptor->activate != nullptr) descriptor->activate(instance);
        lv2_atom_forge_init(&forge, &map);
    }
    LV2_URID U(const char* uri) { return map.map(map.handle, uri); }
};

Host& TheHost() {
    static auto* host = new Host();  // one instance: decoding the instruments takes a while
    return *host;
}

// One property value of a type the bytes choose, of the bytes.
void ForgeValue(Host& h, Reader& in) {
    LV2_Atom_Forge& f = h.forge;
    switch (in.Byte() % 6) {
        case 0: lv2_atom_forge_int(&f, in.Value<int32_t>()); break;
        case 1: lv2_atom_forge_long(&f, in.Value<int64_t>()); break;
        case 2: lv2_atom_forge_float(&f, in.Value<float>()); break;
        case 3: lv2_atom_forge_double(&f, in.Value<double>()); break;
        case 4: lv2_atom_forge_bool(&f, in.Byte() & 1); break;
        default: {
            std::string text;
            // One length byte caps the text at 255 characters, so a string property takes at most
            // 272 bytes with key, header and terminator. Eight of them, the most a position holds,
            // come to 2176, well inside the 4096 bytes the event loop keeps free.
            for (uint8_t n = in.Byte(); n > 0 && !in.Done(); --n) text += static_cast<char>(in.Byte());
            lv2_atom_forge_string(&f, text.data(), static_cast<uint32_t>(text.size()));
        }
    }
}

void ForgeObject(Host& h, Reader& in, const std::vector<LV2_URID>& types, const std::vector<LV2_URID>& keys) {
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&h.forge, &frame, 0, types[in.Byte() % types.size()]);
    for (uint8_t n = in.Byte() % 8; n > 0; --n) {
        lv2_atom_forge_key(&h.forge, keys[in.Byte() % keys.size()]);
        ForgeValue(h, in);
    }
    // The forge keeps a pointer to this local frame until the pop, so it must be popped before
    // returning.
    lv2_atom_forge_pop(&h.forge, &frame);
}

// A position as a host of bars sends it: every key there, each of any value.
void ForgeBarPosition(Host& h, Reader& in, LV2_URID type, const std::vector<LV2_URID>& keys) {
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&h.forge, &frame, 0, type);
    for (const LV2_URID key : keys) {
        lv2_atom_forge_key(&h.forge, key);
        ForgeValue(h, in);
    }
    lv2_atom_forge_pop(&h.forge, &frame);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FUZZ_CHECK(TheHost().instance != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host& h = TheHost();
    Reader in{data, size};
    const std::vector<LV2_URID> positionKeys = {
        h.U(LV2_TIME__frame), h.U(LV2_TIME__speed), h.U(LV2_TIME__beatsPerMinute), h.U(LV2_TIME__bar),
        h.U(LV2_TIME__barBeat), h.U(LV2_TIME__beatsPerBar), h.U(LV2_TIME__beatUnit), h.U(LV2_TIME__beat)};
    const std::vector<LV2_URID> editTypes = {h.U(pl::kStepKeyUri), h.U(pl::kInstrumentSwitchUri), h.U(pl::kCardUri),
                                             h.U(pl::kSettingsUri), h.U(pl::kPanelWantedUri), h.U(pl::kPanelUri)};
    const std::vector<LV2_URID> editKeys = {
        h.U(pl::kLineUri),     h.U(pl::kStepUri),   h.U(pl::kInstrumentUri), h.U(pl::kOnUri),
        h.U(pl::kSlotUri),     h.U(pl::kTextUri),   h.U(pl::kLengthUri),     h.U(pl::kRoomSizeUri),
        h.U(pl::kDampingUri),  h.U(pl::kWidthUri),  h.U(pl::kPreDelayUri),   h.U(pl::kPatternViewUri)};
    const LV2_URID midiEvent = h.U(LV2_MIDI__MidiEvent);
    const LV2_URID timePosition = h.U(LV2_TIME__Position);

    // The first block runs even on empty input, with one frame and no events.
    for (int block = 0; block < 4 && (block == 0 || !in.Done()); ++block) {
        // Stays within the 1024 floats of each output buffer: a value of 1023 gives 1024 frames,
        // 1024 gives 1.
        const uint32_t frames = 1 + (in.Value<uint16_t>() % 1024);
        lv2_atom_forge_set_buffer(&h.forge, reinterpret_cast<uint8_t*>(h.events.data()), sizeof h.events);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&h.forge, &sequence, 0);
        uint32_t time = 0;
        // Room for the largest event left, so the forge never runs out mid-event.
        while (!in.Done() && h.forge.offset + 4096 < sizeof h.events) {
            const uint8_t kind = in.Byte();
            if (kind == 0xFF) break;  // the block ends here
            // Times never go back and never leave the block. With 100 frames and time at 90, a
            // byte of 70 adds 6 and gives 96; a further 10 would be 106 and is held at 99.
            time = std::min<uint32_t>(frames - 1, time + in.Byte() % 64);
            lv2_atom_forge_frame_time(&h.forge, time);
            switch (kind % 3) {
                case 0: {
                    std::array<uint8_t, 3> bytes{in.Byte(), in.Byte(), in.Byte()};
                    // The declared size and the count written are chosen apart, but both are 1 to
                    // 3 and pad to 8 bytes, so the next event starts where the reader expects it.
                    // Declared 3 with 1 written reads as that byte and two zeros.
                    lv2_atom_forge_atom(&h.forge, 1 + in.Byte() % 3, midiEvent);
                    lv2_atom_forge_write(&h.forge, bytes.data(), 1 + (kind >> 2) % 3);
                    break;
                }
                case 1:
                    if ((kind & 0x40) != 0) {
                        ForgeBarPosition(h, in, timePosition, positionKeys);
                    } else {
                        ForgeObject(h, in, {timePosition}, positionKeys);
                    }
                    break;
                default: ForgeObject(h, in, editTypes, editKeys); break;
            }
        }
        lv2_atom_forge_pop(&h.forge, &sequence);
        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(h.notify.data());
        // For an output sequence the host states the room after the atom header here, 32760 bytes.
        // The plugin may replace it with the size it wrote, so it is set before each run().
        out->atom.size = sizeof h.notify - sizeof(LV2_Atom);
        h.descriptor->run(h.instance, frames);
        for (uint32_t f = 0; f < frames; ++f) FUZZ_CHECK(std::isfinite(h.left[f]) && std::isfinite(h.right[f]));
    }

    // What the events left is a machine its own state text restores exactly.
    const auto* state = static_cast<const LV2_State_Interface*>(h.descriptor->extension_data(LV2_STATE__interface));
    FUZZ_CHECK(state != nullptr);
    std::string saved;
    // Captures nothing, so it converts to the C function pointer save() takes; the string to fill
    // arrives through the handle instead.
    const auto store = [](LV2_State_Handle handle, uint32_t, const void* value, size_t bytes, uint32_t, uint32_t) {
        static_cast<std::string*>(handle)->assign(static_cast<const char*>(value), bytes);
        return LV2_STATE_SUCCESS;
    };
    FUZZ_CHECK(state->save(h.instance, store, &saved, 0, nullptr) == LV2_STATE_SUCCESS);
    FUZZ_CHECK(!saved.empty() && saved.back() == '\0');
    // The stored value counts its terminator, but SaveMachineText's string is compared without
    // one.
    saved.pop_back();
    // Kept across inputs to avoid building a machine each time, so the comparison also relies on a
    // restore replacing whatever the previous input left.
    static auto* fresh = new pl::PluginMachine(48000);
    pl::RestoreMachineText(*fresh, saved);
    FUZZ_CHECK(pl::SaveMachineText(*fresh) == saved);
    return 0;
}
