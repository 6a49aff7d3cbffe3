/*
 * Loads the build's plugin bundle through lilv, runs instances of it block by block and collects
 * what they put out, so that tests can look at sound, messages and state. A world must exist first
 * and outlive its instances, since they borrow its plugin and its URID table. For a block, the
 * events are forged into the atom input, the plugin runs, then its notify output is parsed into
 * the told fields and its audio is appended to growing vectors. Messages in both directions use
 * numbers from the same URID table, which is why types can be compared as integers.
 */
#include "tests/plugin/Lv2TestHost.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <stdexcept>

#include "plugin/PluginUris.h"
#include "tests/plugin/RunAllocations.h"

namespace quillmark::plugin::testing {

// LV2 features are C structs, a function pointer beside a handle. The lambdas capture nothing, so
// they convert to plain function pointers and get the object back from the handle. Since the
// handle is this object's address, the map has to stay where it was made for as long as a plugin
// may call it.
UridMap::UridMap() {
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->Map(uri); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<const UridMap*>(handle)->Unmap(urid);
    };
}

// A URID is the position in the list plus one, so 0 stays free to mean no URID. The third new
// string gets 3, and mapping it again finds index 2 and returns 3 once more. Entries are not
// removed or reordered, as numbers already handed out would then change their meaning.
LV2_URID UridMap::Map(const char* uri) {
    const std::lock_guard lock(mutex_);
    const auto found = std::find(uris_.begin(), uris_.end(), uri);
    if (found != uris_.end()) return static_cast<LV2_URID>(found - uris_.begin() + 1);
    uris_.emplace_back(uri);
    return static_cast<LV2_URID>(uris_.size());
}

const char* UridMap::Unmap(LV2_URID urid) const {
    const std::lock_guard lock(mutex_);
    // Undoes the plus one of Map. Both 0 and a number beyond the last mapped string give null.
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

Lv2World::Lv2World() {
    world_ = lilv_world_new();
    LilvNode* path = lilv_new_string(world_, PERCUSSOMATIC_LV2_PATH ":" PERCUSSOMATIC_LV2_SCHEMAS);
    // The search path has to be set before the world is loaded, as loading is what walks it.
    lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(world_);
    // The system's vocabularies come from the folder where an installed package puts its copy
    // of the bundle too (the packaging test installs it beside us): its statements would join
    // the build's, and its library could be the one opened, or be gone by then.
    LilvNode* installed = lilv_new_file_uri(world_, nullptr, PERCUSSOMATIC_LV2_SCHEMAS "/percussomatic.lv2/");
    lilv_world_unload_bundle(world_, installed);
    lilv_node_free(installed);
    LilvNode* uri = lilv_new_uri(world_, kPluginUri);
    // The plugin belongs to the world's list, so it is not freed here. The URI node served just
    // for the search and can go at once.
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    if (plugin_ == nullptr) throw std::runtime_error("the build's bundle has no plugin of our URI");
    const LilvNode* library = lilv_plugin_get_library_uri(plugin_);
    char* file = library != nullptr ? lilv_file_uri_parse(lilv_node_as_uri(library), nullptr) : nullptr;
    const std::string libraryPath = file != nullptr ? file : "";
    lilv_free(file);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test. The slash keeps a sibling folder whose name merely begins the same from passing. A
    // library that gave no file path leaves the string empty and fails here too.
    if (libraryPath.rfind(PERCUSSOMATIC_LV2_PATH "/", 0) != 0) {
        throw std::runtime_error("the plugin's library is not the build's: " + libraryPath);
    }
}

// Frees the plugin's description along with the world, so a PluginRun must be gone before this.
Lv2World::~Lv2World() { lilv_world_free(world_); }

// The steps follow LV2's order: instantiate, connect the ports, activate. The atom buffers are
// vectors of uint64_t because atoms need 8-byte alignment; 64 * 1024 bytes make 8192 elements and
// 32768 bytes make 4096. The instruments' own outputs are not connected here.
PluginRun::PluginRun(Lv2World& world, double rate)
    : world_(world), atomBuffer_(64 * 1024 / sizeof(uint64_t)), notifyBuffer_(32768 / sizeof(uint64_t)), outLeft_(kMaxBlock), outRight_(kMaxBlock) {
    const LV2_Feature mapFeature{LV2_URID__map, world.Urids().Feature()};
    const LV2_Feature unmapFeature{LV2_URID__unmap, world.Urids().UnmapFeature()};
    // The list of features ends with a null pointer, which is how the plugin finds its end.
    const LV2_Feature* features[] = {&mapFeature, &unmapFeature, nullptr};
    instance_ = lilv_plugin_instantiate(world.Plugin(), rate, features);
    // A refusal leaves the instance null: Run then throws and the destructor has nothing to undo.
    if (instance_ == nullptr) return;
    const uint32_t ports = lilv_plugin_get_num_ports(world.Plugin());
    // One slot for each port, audio and atom ports included, so that a port's index is also its
    // index here. The plugin keeps pointers into this vector, so it must not be resized once the
    // ports are connected.
    controls_.assign(ports, 0.0f);
    std::vector<float> defaults(ports, 0.0f);
    // Only the defaults are asked for; the null arguments skip the minimums and maximums. The
    // control ports are the run of indices from kFirstControlPort up to, but without, kNotifyPort.
    lilv_plugin_get_port_ranges_float(world.Plugin(), nullptr, nullptr, defaults.data());
    for (uint32_t p = kFirstControlPort; p < kNotifyPort; ++p) {
        controls_[p] = defaults[p];
        lilv_instance_connect_port(instance_, p, &controls_[p]);
    }
    lilv_instance_connect_port(instance_, kEventsInPort, atomBuffer_.data());
    lilv_instance_connect_port(instance_, kNotifyPort, notifyBuffer_.data());
    lilv_instance_connect_port(instance_, kLeftOutPort, outLeft_.data());
    lilv_instance_connect_port(instance_, kRightOutPort, outRight_.data());
    lilv_instance_activate(instance_);
}

PluginRun::~PluginRun() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

// Writes into the float the port is connected to, so the plugin sees the value at its next run and
// no call is made to it here. An unknown symbol throws, so a misspelt name cannot pass as a test
// that changes nothing.
void PluginRun::SetControl(const char* symbol, float value) {
    LilvNode* name = lilv_new_string(world_.World(), symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(world_.Plugin(), name);
    lilv_node_free(name);
    if (port == nullptr) throw std::runtime_error(std::string("no port ") + symbol);
    controls_[lilv_port_get_index(world_.Plugin(), port)] = value;
}

// Handles all twelve outputs on each call, so an output whose bit is clear gets disconnected
// again. With which = 5 (binary 101), outputs 0 and 2 get buffers of kMaxBlock frames, and the
// others an empty vector and a null port. Run uses that emptiness to know what to skip.
void PluginRun::ConnectInstrumentOutputs(uint32_t which) {
    for (uint32_t n = 0; n < outInstruments_.size(); ++n) {
        std::vector<float>& buffer = outInstruments_[n];
        buffer.assign((which >> n & 1u) != 0 ? kMaxBlock : 0, 0.0f);
        lilv_instance_connect_port(instance_, kFirstInstrumentOutPort + n, buffer.empty() ? nullptr : buffer.data());
    }
}

// The block is at most kMaxBlock frames, the size of the audio buffers. Events are written in the
// order given, without sorting, so the caller passes them by rising frame as an atom sequence
// requires.
void PluginRun::Run(uint32_t frames, const std::vector<HostEvent>& events) {
    if (instance_ == nullptr) throw std::runtime_error("run() of an instance the plugin refused");
    UridMap& urids = world_.Urids();
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids.Feature());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomBuffer_.data()), atomBuffer_.size() * sizeof(uint64_t));
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means the time stamps are in frames, which matches the frame_time calls below.
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    for (const HostEvent& event : events) {
        lv2_atom_forge_frame_time(&forge, event.frame);
        LV2_Atom_Forge_Frame object;
        switch (event.kind) {
            case HostEvent::Kind::position:
                lv2_atom_forge_object(&forge, &object, 0, urids.Map(LV2_TIME__Position));
                // Fields that are not set are left out of the object instead of being sent as 0,
                // so a test can send a position that says, for instance, just the tempo. The frame
                // and the bar go as 64-bit integers, the rest as floats.
                if (event.positionFrame) {
                    lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__frame));
                    lv2_atom_forge_long(&forge, *event.positionFrame);
                }
                if (event.speed) {
                    lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__speed));
                    lv2_atom_forge_float(&forge, static_cast<float>(*event.speed));
                }
                if (event.beatsPerMinute) {
                    lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__beatsPerMinute));
                    lv2_atom_forge_float(&forge, static_cast<float>(*event.beatsPerMinute));
                }
                if (event.bar) {
                    lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__bar));
                    lv2_atom_forge_long(&forge, *event.bar);
                }
                if (event.barBeat) {
                    lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__barBeat));
                    lv2_atom_forge_float(&forge, static_cast<float>(*event.barBeat));
                }
                if (event.beatsPerBar) {
                    lv2_atom_forge_key(&forge, urids.Map(LV2_TIME__beatsPerBar));
                    lv2_atom_forge_float(&forge, static_cast<float>(*event.beatsPerBar));
                }
                lv2_atom_forge_pop(&forge, &object);
                break;
            case HostEvent::Kind::note: {
                const uint8_t bytes[3] = {static_cast<uint8_t>(event.values[0]), static_cast<uint8_t>(event.values[1]),
                                          static_cast<uint8_t>(event.values[2])};
                // A MIDI event is a bare atom of three bytes, not an object. The size stays 3,
                // while the write pads the buffer to the next 8-byte boundary, where the following
                // event has to begin.
                lv2_atom_forge_atom(&forge, 3, urids.Map(LV2_MIDI__MidiEvent));
                lv2_atom_forge_write(&forge, bytes, 3);
                break;
            }
            case HostEvent::Kind::stepKey:
                lv2_atom_forge_object(&forge, &object, 0, urids.Map(kStepKeyUri));
                lv2_atom_forge_key(&forge, urids.Map(kLineUri));
                lv2_atom_forge_int(&forge, event.values[0]);
                lv2_atom_forge_key(&forge, urids.Map(kStepUri));
                lv2_atom_forge_int(&forge, event.values[1]);
                lv2_atom_forge_key(&forge, urids.Map(kOnUri));
                lv2_atom_forge_bool(&forge, event.values[2] != 0);
                lv2_atom_forge_pop(&forge, &object);
                break;
            case HostEvent::Kind::atom: {
                // The bytes are taken as they are: the header gives size and type, and the body
                // follows it. They must therefore hold the header and the whole body, and the type
                // must be a URID of this world's map. Atoms kept in toldAtoms have this form.
                const auto* header = reinterpret_cast<const LV2_Atom*>(event.atom.data());
                lv2_atom_forge_atom(&forge, header->size, header->type);
                lv2_atom_forge_write(&forge, header + 1, header->size);
                break;
            }
            case HostEvent::Kind::card:
                lv2_atom_forge_object(&forge, &object, 0, urids.Map(kCardUri));
                lv2_atom_forge_key(&forge, urids.Map(kSlotUri));
                lv2_atom_forge_int(&forge, event.values[0]);
                lv2_atom_forge_key(&forge, urids.Map(kTextUri));
                lv2_atom_forge_string(&forge, event.text.data(), static_cast<uint32_t>(event.text.size()));
                lv2_atom_forge_pop(&forge, &object);
                break;
            case HostEvent::Kind::settings: {
                lv2_atom_forge_object(&forge, &object, 0, urids.Map(kSettingsUri));
                lv2_atom_forge_key(&forge, urids.Map(kLengthUri));
                lv2_atom_forge_int(&forge, event.values[0]);
                // The order of the keys is the order of the values in reverb, and ReadNotify fills
                // toldReverb in the same order.
                const char* keys[] = {kRoomSizeUri, kDampingUri, kWidthUri, kPreDelayUri};
                for (std::size_t k = 0; k < 4; ++k) {
                    lv2_atom_forge_key(&forge, urids.Map(keys[k]));
                    lv2_atom_forge_float(&forge, event.reverb[k]);
                }
                lv2_atom_forge_pop(&forge, &object);
                break;
            }
            case HostEvent::Kind::panelWanted:
                // An object without properties; its type alone is the request.
                lv2_atom_forge_object(&forge, &object, 0, urids.Map(kPanelWantedUri));
                lv2_atom_forge_pop(&forge, &object);
                break;
            case HostEvent::Kind::instrumentSwitch:
                lv2_atom_forge_object(&forge, &object, 0, urids.Map(kInstrumentSwitchUri));
                lv2_atom_forge_key(&forge, urids.Map(kInstrumentUri));
                lv2_atom_forge_int(&forge, event.values[0]);
                lv2_atom_forge_key(&forge, urids.Map(kOnUri));
                lv2_atom_forge_bool(&forge, event.values[1] != 0);
                lv2_atom_forge_pop(&forge, &object);
                break;
        }
    }
    lv2_atom_forge_pop(&forge, &sequence);
    // An output sequence comes with its room as its size.
    auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notifyBuffer_.data());
    // Map never gives out 0, so a type still 0 after the run tells ReadNotify that the plugin
    // wrote no sequence. The size is the room after the atom's header: 32768 - 8 = 32760 bytes.
    notify->atom.type = 0;
    notify->atom.size = static_cast<uint32_t>(notifyBuffer_.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
    // The counting encloses the plugin's run and nothing else, as forging the events before it and
    // growing the vectors after it may allocate in the host itself.
    StartCountingAllocations();
    lilv_instance_run(instance_, frames);
    allocationsInRun_ += StopCountingAllocations();
    ReadNotify();
    left.insert(left.end(), outLeft_.begin(), outLeft_.begin() + frames);
    right.insert(right.end(), outRight_.begin(), outRight_.begin() + frames);
    for (std::size_t n = 0; n < outInstruments_.size(); ++n) {
        const std::vector<float>& buffer = outInstruments_[n];
        if (!buffer.empty()) instruments[n].insert(instruments[n].end(), buffer.begin(), buffer.begin() + frames);
    }
}

// Atoms are collected afresh for each run, while the other told fields keep their last value until
// a message replaces it. A test can thus read a panel told several blocks ago.
void PluginRun::ReadNotify() {
    UridMap& urids = world_.Urids();
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notifyBuffer_.data());
    toldAtoms.clear();
    if (sequence->atom.type != urids.Map(LV2_ATOM__Sequence)) return;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
        const auto* whole = reinterpret_cast<const uint8_t*>(&event->body);
        // Copies header and body without the padding between events. This comes before the type
        // checks, so atoms of a kind not parsed below are kept as well.
        toldAtoms.emplace_back(whole, whole + sizeof(LV2_Atom) + event->body.size);
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (event->body.type != urids.Map(LV2_ATOM__Object)) continue;
        if (object->body.otype == urids.Map(kCardUri)) {
            const LV2_Atom* slot = nullptr;
            const LV2_Atom* text = nullptr;
            // The lookup leaves a pointer null when its key is absent, and the 0 ends the list of
            // keys.
            lv2_atom_object_get(object, urids.Map(kSlotUri), &slot, urids.Map(kTextUri), &text, 0);
            if (slot == nullptr || text == nullptr) continue;
            const int32_t s = reinterpret_cast<const LV2_Atom_Int*>(slot)->body;
            if (s >= 0 && s < 10) toldCards[static_cast<std::size_t>(s)] = reinterpret_cast<const char*>(text + 1);
            continue;
        }
        if (object->body.otype != urids.Map(kPanelUri)) continue;
        const LV2_Atom* lines = nullptr;
        const LV2_Atom* switches = nullptr;
        const LV2_Atom* step = nullptr;
        const LV2_Atom* running = nullptr;
        const LV2_Atom* tempo = nullptr;
        lv2_atom_object_get(object, urids.Map(kLinesUri), &lines, urids.Map(kSwitchesUri), &switches,
                            urids.Map(kStepUri), &step, urids.Map(kRunningUri), &running, urids.Map(kHostTempoUri),
                            &tempo, 0);
        // These five make up a panel: if one is missing, the whole message is passed over and not
        // counted, so the fields never mix two panels.
        if (lines == nullptr || switches == nullptr || step == nullptr || running == nullptr || tempo == nullptr) continue;
        const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(lines);
        // The vector's struct covers the atom header and the element size and type; the numbers
        // start right behind it.
        const auto* values = reinterpret_cast<const int32_t*>(vector + 1);
        for (std::size_t i = 0; i < toldLines.size(); ++i) toldLines[i] = values[i];
        toldSwitches = reinterpret_cast<const LV2_Atom_Int*>(switches)->body;
        toldStep = reinterpret_cast<const LV2_Atom_Int*>(step)->body;
        toldRunning = reinterpret_cast<const LV2_Atom_Bool*>(running)->body != 0;
        toldHostTempo = reinterpret_cast<const LV2_Atom_Float*>(tempo)->body;
        const LV2_Atom* length = nullptr;
        const LV2_Atom* reverb[4] = {};
        // Length and reverb are optional. When absent they leave the earlier values standing, and
        // the panel still counts.
        lv2_atom_object_get(object, urids.Map(kLengthUri), &length, urids.Map(kRoomSizeUri), &reverb[0],
                            urids.Map(kDampingUri), &reverb[1], urids.Map(kWidthUri), &reverb[2],
                            urids.Map(kPreDelayUri), &reverb[3], 0);
        if (length != nullptr) toldLength = reinterpret_cast<const LV2_Atom_Int*>(length)->body;
        for (std::size_t k = 0; k < 4; ++k) {
            if (reverb[k] != nullptr) toldReverb[k] = reinterpret_cast<const LV2_Atom_Float*>(reverb[k])->body;
        }
        ++panelsTold;
    }
}

namespace {

// Answers null for each port, so the saved state holds no port values, just what the plugin itself
// stores.
const void* PortValue(const char*, void*, uint32_t*, uint32_t*) { return nullptr; }

}  // namespace

// The caller owns the result and frees it with lilv_state_free. Control values are not in it, so a
// test that wants the same sound sets them on the other instance too.
LilvState* PluginRun::SaveState() {
    const LV2_Feature mapFeature{LV2_URID__map, world_.Urids().Feature()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    return lilv_state_new_from_instance(world_.Plugin(), instance_, world_.Urids().Feature(), nullptr, nullptr,
                                        nullptr, nullptr, PortValue, nullptr, 0, features);
}

// Without a callback for port values, the restore reaches just the plugin's own state. The state
// stays the caller's to free.
void PluginRun::RestoreState(const LilvState* state) {
    const LV2_Feature mapFeature{LV2_URID__map, world_.Urids().Feature()};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    lilv_state_restore(state, instance_, nullptr, nullptr, 0, features);
}

std::vector<uint64_t> Onsets(const std::vector<float>& samples, uint64_t gap) {
    std::vector<uint64_t> onsets;
    // Starting at the full gap lets a sound on frame 0 count. With gap 2 and samples 1, 0, 1, 0,
    // 0, 1 the onsets are 0 and 5: frame 2 comes after a single silent frame, frame 5 after two.
    uint64_t silent = gap;
    for (uint64_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0.0f) {
            ++silent;
            continue;
        }
        if (silent >= gap) onsets.push_back(i);
        silent = 0;
    }
    return onsets;
}

}  // namespace quillmark::plugin::testing
