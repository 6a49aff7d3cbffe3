// The plugin's entry points: the LV2 descriptor, run() walking its block event by event,
// and the state interface. Everything an instance has is in its Instance.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "plugin/MachineState.h"
#include "plugin/PluginMachine.h"
#include "plugin/PluginUris.h"

namespace quillmark::plugin {
namespace {

// The host's integer ids for the URIs used here, mapped once at instantiation so that run()
// compares numbers instead of strings.
struct Uris {
    LV2_URID atomObject, atomBlank, atomFloat, atomDouble, atomInt, atomLong, atomBool, atomString;
    LV2_URID timePosition, timeFrame, timeSpeed, timeBeatsPerMinute, timeBar, timeBarBeat, timeBeatsPerBar;
    LV2_URID midiEvent;
    LV2_URID machineState, stepKey, instrumentSwitch, line, step, instrument, on;
    LV2_URID atomSequence, panel, panelWanted, lines, switches, running, hostTempo;
    LV2_URID card, settings, slot, text, length, roomSize, damping, width, preDelay, patternView;
};

// The initializers fill Uris by position. The fields share one type, so a swapped or missing entry
// still compiles and makes messages go unrecognised; a new field needs its m(...) at the same
// place in the list.
Uris MapUris(const LV2_URID_Map& map) {
    const auto m = [&map](const char* uri) { return map.map(map.handle, uri); };
    return {m(LV2_ATOM__Object), m(LV2_ATOM__Blank), m(LV2_ATOM__Float), m(LV2_ATOM__Double),
            m(LV2_ATOM__Int), m(LV2_ATOM__Long), m(LV2_ATOM__Bool), m(LV2_ATOM__String),
            m(LV2_TIME__Position), m(LV2_TIME__frame), m(LV2_TIME__speed), m(LV2_TIME__beatsPerMinute),
            m(LV2_TIME__bar), m(LV2_TIME__barBeat), m(LV2_TIME__beatsPerBar),
            m(LV2_MIDI__MidiEvent),
            m(kMachineStateUri), m(kStepKeyUri), m(kInstrumentSwitchUri), m(kLineUri), m(kStepUri),
            m(kInstrumentUri), m(kOnUri),
            m(LV2_ATOM__Sequence), m(kPanelUri), m(kPanelWantedUri), m(kLinesUri), m(kSwitchesUri),
            m(kRunningUri), m(kHostTempoUri),
            m(kCardUri), m(kSettingsUri), m(kSlotUri), m(kTextUri), m(kLengthUri), m(kRoomSizeUri), m(kDampingUri),
            m(kWidthUri), m(kPreDelayUri), m(kPatternViewUri)};
}

// One plugin instance, made by Instantiate and freed by Cleanup. The port pointers (events,
// notify, out, controls) point into buffers of the host and are set by ConnectPort; the machine
// and the pending messages belong to the instance.
struct Instance {
    Instance(uint32_t rate, const LV2_URID_Map& map) : machine(rate), uris(MapUris(map)) {
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&map));
    }
    PluginMachine machine;
    Uris uris;
    LV2_Atom_Forge forge;
    LV2_Atom_Sequence* notify = nullptr;
    // What the UI was last told; it asks again when it opens.
    PanelView told;
    bool panelWanted = true;
    // The host may save while run() runs: the save holds this, and a run() that cannot have
    // it (try_lock, never a wait) leaves the machine's panel alone for that block. The UI's
    // edits of such a block are held, as what they set, for the next one; the controls
    // simply apply then, being values too.
    std::mutex machineLock;
    HeldEdits held;
    uint32_t cardsToTell = 0;  // bit n: slot n's card, once the panel is asked for
    const LV2_Atom_Sequence* events = nullptr;
    BlockOutputs out;
    std::array<const float*, kControlCount> controls{};
};

// A number of any of the atom's numeric kinds; none for another atom.
std::optional<double> Number(const Uris& uris, const LV2_Atom* atom) {
    if (atom == nullptr) return std::nullopt;
    if (atom->type == uris.atomFloat) return reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    if (atom->type == uris.atomDouble) return reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    if (atom->type == uris.atomInt || atom->type == uris.atomBool) return reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    if (atom->type == uris.atomLong) return static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    return std::nullopt;
}

// Long and Int are read directly rather than through Number, because a double cannot hold each
// whole number above 2^53 and a frame position has to stay exact. Float and double atoms are
// rounded to the nearest: 2.6 becomes 3, -2.5 becomes -3.
std::optional<int64_t> Whole(const Uris& uris, const LV2_Atom* atom) {
    if (atom == nullptr) return std::nullopt;
    if (atom->type == uris.atomLong) return reinterpret_cast<const LV2_Atom_Long*>(atom)->body;
    if (atom->type == uris.atomInt || atom->type == uris.atomBool) return reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    const std::optional<double> number = Number(uris, atom);
    // llround has no defined result for NaN, infinity or a value outside int64_t; 9e18 lies just
    // below the limit of about 9.22e18.
    if (!number || !std::isfinite(*number) || std::fabs(*number) > 9e18) return std::nullopt;
    return static_cast<int64_t>(std::llround(*number));
}

// Collects the transport properties the host sent and passes them on with their frame offset in
// the block. lv2_atom_object_get leaves a pointer null when its property is absent, Whole and
// Number turn null or an unsuitable type into none, and the matching has flag is then not set, so
// a missing value is told apart from a zero one.
void TakePosition(Instance& self, const LV2_Atom_Object* object, uint32_t at) {
    const Uris& uris = self.uris;
    const LV2_Atom* frame = nullptr;
    const LV2_Atom* speed = nullptr;
    const LV2_Atom* tempo = nullptr;
    const LV2_Atom* bar = nullptr;
    const LV2_Atom* barBeat = nullptr;
    const LV2_Atom* beatsPerBar = nullptr;
    lv2_atom_object_get(object, uris.timeFrame, &frame, uris.timeSpeed, &speed, uris.timeBeatsPerMinute, &tempo,
                        uris.timeBar, &bar, uris.timeBarBeat, &barBeat, uris.timeBeatsPerBar, &beatsPerBar, 0);
    HostPositionUpdate update;
    if (const std::optional<int64_t> f = Whole(uris, frame)) update = {true, *f};
    if (const std::optional<double> s = Number(uris, speed)) {
        update.hasSpeed = true;
        update.speed = *s;
    }
    if (const std::optional<double> b = Number(uris, tempo)) {
        update.hasTempo = true;
        update.beatsPerMinute = *b;
    }
    if (const std::optional<int64_t> b = Whole(uris, bar)) {
        update.hasBar = true;
        update.bar = *b;
    }
    if (const std::optional<double> b = Number(uris, barBeat)) {
        update.hasBarBeat = true;
        update.barBeat = *b;
    }
    if (const std::optional<double> b = Number(uris, beatsPerBar)) {
        update.hasBeatsPerBar = true;
        update.beatsPerBar = *b;
    }
    NoteHostPosition(self.machine, update, at);
}

// An edit of the panel from the UI: set in the machine, or held while a save has it.
void TakeEdit(Instance& self, const LV2_Atom_Object* object, bool editable) {
    const Uris& uris = self.uris;
    if (object->body.otype == uris.panelWanted) {
        self.panelWanted = true;
        // Sets the low kCardSlotCount bits: three slots would give (1 << 3) - 1 = 7, binary 111.
        self.cardsToTell = (1u << kCardSlotCount) - 1;
        return;
    }
    if (object->body.otype == uris.card) {
        const LV2_Atom* slot = nullptr;
        const LV2_Atom* text = nullptr;
        lv2_atom_object_get(object, uris.slot, &slot, uris.text, &text, 0);
        const std::optional<int64_t> s = Whole(uris, slot);
        if (s && text != nullptr && text->type == uris.atomString && text->size > 0) {
            const auto* bytes = reinterpret_cast<const char*>(text + 1);
            // The characters follow the atom header directly. Its size counts the terminator,
            // which strnlen leaves out; a string without one ends at the atom's size instead of
            // running past it.
            const std::string_view card(bytes, strnlen(bytes, text->size));
            if (editable) {
                KeepCardText(self.machine, static_cast<int>(*s), card);
            } else {
                HoldCardText(self.held, static_cast<int>(*s), card);
            }
        }
        return;
    }
    if (object->body.otype == uris.settings) {
        const LV2_Atom* length = nullptr;
        const LV2_Atom* room = nullptr;
        const LV2_Atom* damping = nullptr;
        const LV2_Atom* width = nullptr;
        const LV2_Atom* preDelay = nullptr;
        const LV2_Atom* patternView = nullptr;
        lv2_atom_object_get(object, uris.length, &length, uris.roomSize, &room, uris.damping, &damping, uris.width,
                            &width, uris.preDelay, &preDelay, uris.patternView, &patternView, 0);
        // -1 stands for a number that is absent or not numeric, as the 0 below does for a length
        // outside 1 to kPatternSteps.
        const auto number = [&uris](const LV2_Atom* atom) {
            const std::optional<double> n = Number(uris, atom);
            return n ? static_cast<float>(*n) : -1.0f;
        };
        const std::optional<int64_t> l = Whole(uris, length);
        PanelSettings settings{l && *l > 0 && *l <= kPatternSteps ? static_cast<int>(*l) : 0, number(room),
                               number(damping), number(width), number(preDelay), std::nullopt};
        // Stays empty when the UI did not send it, which differs from sending false.
        if (patternView != nullptr) settings.patternView = Whole(uris, patternView).value_or(0) != 0;
        if (editable) {
            SetPanelSettings(self.machine, settings);
        } else {
            HoldPanelSettings(self.held, settings, self.machine.sequencer.transport.patternView);
        }
        return;
    }
    const LV2_Atom* line = nullptr;
    const LV2_Atom* step = nullptr;
    const LV2_Atom* instrument = nullptr;
    const LV2_Atom* on = nullptr;
    lv2_atom_object_get(object, uris.line, &line, uris.step, &step, uris.instrument, &instrument, uris.on, &on, 0);
    const std::optional<int64_t> onValue = Whole(uris, on);
    // Both remaining edits need a value for on, so an object without one ends here; a kind that
    // matches neither branch below is ignored too.
    if (!onValue) return;
    if (object->body.otype == uris.stepKey) {
        const std::optional<int64_t> l = Whole(uris, line);
        const std::optional<int64_t> s = Whole(uris, step);
        // Checked as 64-bit values before the casts: a line of 4294967296 would otherwise narrow
        // to 0 and set a key in the first line.
        if (l && s && *l >= 0 && *l < kPatternLines && *s >= 0 && *s < kPatternSteps) {
            if (editable) {
                SetStepKey(self.machine, static_cast<int>(*l), static_cast<int>(*s), *onValue != 0);
            } else {
                HoldStepKey(self.held, static_cast<int>(*l), static_cast<int>(*s), *onValue != 0);
            }
        }
    } else if (object->body.otype == uris.instrumentSwitch) {
        const std::optional<int64_t> i = Whole(uris, instrument);
        if (!i || *i < 0 || *i >= kInstrumentCount) return;
        if (editable) {
            SetInstrumentSwitch(self.machine, static_cast<int>(*i), *onValue != 0);
        } else {
            HoldInstrumentSwitch(self.held, static_cast<int>(*i), *onValue != 0);
        }
    }
}

// Sorts one event by kind: notes to PlayNote, transport to TakePosition, other objects to
// TakeEdit. Just the last takes editable, so notes and transport reach the machine even in a block
// where a save holds the lock.
void TakeEvent(Instance& self, const LV2_Atom_Event& event, uint32_t at, bool editable) {
    const Uris& uris = self.uris;
    if (event.body.type == uris.midiEvent) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&event.body + 1);
        // The mask drops the channel, so 0x90 and 0x93 both count as note-on. The size check comes
        // first because bytes 1 and 2 are read.
        if (event.body.size >= 3 && (bytes[0] & 0xF0) == LV2_MIDI_MSG_NOTE_ON) PlayNote(self.machine, bytes[1], bytes[2]);
        return;
    }
    // LV2_ATOM__Blank is the older type for an object; hosts that still send it are understood
    // too.
    if (event.body.type != uris.atomObject && event.body.type != uris.atomBlank) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event.body);
    if (object->body.otype == uris.timePosition) {
        TakePosition(self, object, at);
    } else {
        TakeEdit(self, object, editable);
    }
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    // A null return tells the host that the instance could not be made: here for an unsupported
    // rate, further down for a host without the URID map.
    if (!IsSupportedRate(rate)) return nullptr;
    const LV2_URID_Map* map = nullptr;
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>(features[i]->data);
    }
    if (map == nullptr) return nullptr;
    return new (std::nothrow) Instance(static_cast<uint32_t>(rate), *map);
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto& self = *static_cast<Instance*>(handle);
    if (port == kEventsInPort) {
        self.events = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == kLeftOutPort) {
        self.out.left = static_cast<float*>(data);
    } else if (port == kRightOutPort) {
        self.out.right = static_cast<float*>(data);
    } else if (port >= kFirstInstrumentOutPort && port < kPortCount) {
        self.out.instruments[port - kFirstInstrumentOutPort] = static_cast<float*>(data);
    } else if (port == kNotifyPort) {
        self.notify = static_cast<LV2_Atom_Sequence*>(data);
    } else if (port >= kFirstControlPort && port < kNotifyPort) {
        self.controls[port - kFirstControlPort] = static_cast<const float*>(data);
    }
}

// The panel's view to the UI when it changed or was asked for; the host's buffer holds it.
void Notify(Instance& self) {
    if (self.notify == nullptr) return;
    const Uris& uris = self.uris;
    LV2_Atom_Forge& forge = self.forge;
    // On entry the host leaves the buffer's capacity in the atom's size. It has to be read before
    // the sequence head is written, which overwrites that field.
    const uint32_t capacity = self.notify->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(self.notify), capacity);
    LV2_Atom_Forge_Frame sequence;
    // Written even when there is nothing to tell, so the host finds a valid empty sequence in
    // place of the capacity.
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    const PanelView view = ViewOf(self.machine);
    if (self.panelWanted || !(view == self.told)) {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, uris.panel);
        lv2_atom_forge_key(&forge, uris.lines);
        lv2_atom_forge_vector(&forge, sizeof(int32_t), uris.atomInt, static_cast<uint32_t>(view.lines.size()), view.lines.data());
        lv2_atom_forge_key(&forge, uris.switches);
        lv2_atom_forge_int(&forge, static_cast<int32_t>(view.switches));
        lv2_atom_forge_key(&forge, uris.step);
        lv2_atom_forge_int(&forge, static_cast<int32_t>(view.step));
        lv2_atom_forge_key(&forge, uris.running);
        lv2_atom_forge_bool(&forge, view.running);
        lv2_atom_forge_key(&forge, uris.length);
        lv2_atom_forge_int(&forge, static_cast<int32_t>(view.length));
        lv2_atom_forge_key(&forge, uris.roomSize);
        lv2_atom_forge_float(&forge, view.roomSize);
        lv2_atom_forge_key(&forge, uris.damping);
        lv2_atom_forge_float(&forge, view.damping);
        lv2_atom_forge_key(&forge, uris.width);
        lv2_atom_forge_float(&forge, view.width);
        lv2_atom_forge_key(&forge, uris.preDelay);
        lv2_atom_forge_float(&forge, view.preDelay);
        lv2_atom_forge_key(&forge, uris.patternView);
        lv2_atom_forge_bool(&forge, view.patternView);
        lv2_atom_forge_key(&forge, uris.hostTempo);
        // A buffer too small for the view leaves it untold, to be told next block.
        if (lv2_atom_forge_float(&forge, view.hostTempo) != 0) {
            self.told = view;
            self.panelWanted = false;
        }
        lv2_atom_forge_pop(&forge, &object);
    }
    // The cards after the panel, as many as the buffer holds; the rest next block.
    for (uint32_t slot = 0; slot < kCardSlotCount && !self.panelWanted; ++slot) {
        // Shifts the slot's bit down to bit 0: with cardsToTell 5 (binary 101), slots 0 and 2 are
        // handled and slot 1 is passed over.
        if ((self.cardsToTell >> slot & 1u) == 0) continue;
        const CardText& card = self.machine.cardTexts[slot];
        // An empty slot has no card to send; its bit is cleared so that it is not looked at again
        // until the next request.
        if (card.size == 0) {
            self.cardsToTell &= ~(1u << slot);
            continue;
        }
        LV2_Atom_Forge_Frame object;
        if (lv2_atom_forge_frame_time(&forge, 0) == 0) break;
        lv2_atom_forge_object(&forge, &object, 0, uris.card);
        lv2_atom_forge_key(&forge, uris.slot);
        lv2_atom_forge_int(&forge, static_cast<int32_t>(slot));
        lv2_atom_forge_key(&forge, uris.text);
        const LV2_Atom_Forge_Ref written = lv2_atom_forge_string(&forge, card.bytes.data(), card.size);
        lv2_atom_forge_pop(&forge, &object);
        // The bit stays set when the text did not fit, which makes the next block try this card
        // again.
        if (written == 0) break;
        self.cardsToTell &= ~(1u << slot);
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

// Renders one block in pieces. With the lock it first applies controls and held edits; then it
// renders up to each event's time, takes the event there, and renders the rest, so a change takes
// effect at its own frame. At the end the view goes to the UI.
void Run(LV2_Handle handle, uint32_t frames) {
    auto& self = *static_cast<Instance*>(handle);
    // Without both main outputs the block is skipped whole, its events included.
    if (self.out.left == nullptr || self.out.right == nullptr) return;
    static_assert(std::tuple_size_v<ControlValues> == kControlCount);
    // Kept until run() returns, so a save that starts during the block waits for its end.
    const std::unique_lock<std::mutex> lock(self.machineLock, std::try_to_lock);
    const bool editable = lock.owns_lock();
    if (editable) {
        // A port the host left unconnected keeps its default.
        ControlValues values = DefaultControls();
        for (int c = 0; c < kControlCount; ++c) {
            if (self.controls[static_cast<std::size_t>(c)] != nullptr) values[static_cast<std::size_t>(c)] = *self.controls[static_cast<std::size_t>(c)];
        }
        ApplyControls(self.machine, values);
        // Held edits come from an earlier block, so they go in before this block's events, which
        // may set the same key again.
        SetHeldEdits(self.machine, self.held);
    }
    uint32_t done = 0;
    if (self.events != nullptr) {
        LV2_ATOM_SEQUENCE_FOREACH(self.events, event) {
            const int64_t time = event->time.frames;
            // Keeps the offset from going backwards or past the block. With 256 frames and 64
            // done, an event at 100 renders 36 frames first, one stamped 40 is taken at 64 without
            // rendering, and one at 300 is taken at 256.
            const auto at = static_cast<uint32_t>(std::clamp<int64_t>(time, done, frames));
            if (at > done) {
                RenderFrames(self.machine, self.out, done, at - done);
                done = at;
            }
            TakeEvent(self, *event, at, editable);
        }
    }
    if (frames > done) RenderFrames(self.machine, self.out, done, frames - done);
    EndBlock(self.machine, frames);
    Notify(self);
}

void Cleanup(LV2_Handle handle) { delete static_cast<Instance*>(handle); }

// Writes the machine as one text under the machineState key. It can wait for the lock here,
// because run() does not wait for it in turn but goes on with its edits held.
LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const*) {
    auto& self = *static_cast<Instance*>(handle);
    const std::lock_guard<std::mutex> lock(self.machineLock);
    const std::string text = SaveMachineText(self.machine);
    return store(state, self.uris.machineState, text.c_str(), text.size() + 1, self.uris.atomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const*) {
    auto& self = *static_cast<Instance*>(handle);
    std::size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* value = retrieve(state, self.uris.machineState, &size, &type, &flags);
    if (value == nullptr || type != self.uris.atomString) return LV2_STATE_ERR_NO_PROPERTY;
    const auto* text = static_cast<const char*>(value);
    // The string's own end, or its size where a host left the terminator out.
    RestoreMachineText(self.machine, std::string_view(text, strnlen(text, size)));
    return LV2_STATE_SUCCESS;
}

const LV2_State_Interface kStateInterface{Save, Restore};

const void* ExtensionData(const char* uri) {
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

// Filled by position. The two null entries are activate and deactivate, which LV2 lets a plugin
// leave out, so the machine's state carries over between activations.
const LV2_Descriptor kDescriptor{kPluginUri, Instantiate, ConnectPort, nullptr, Run, nullptr, Cleanup, ExtensionData};

}  // namespace
}  // namespace quillmark::plugin

// The symbol an LV2 host looks up after loading the library, hence the C name and the visibility.
// It asks with rising indices until it gets null, so this library holds one plugin.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &quillmark::plugin::kDescriptor : nullptr;
}
