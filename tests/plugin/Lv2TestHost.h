#pragma once
// The project's own LV2 host for the tests: lilv finds the bundle the build made, each
// PluginRun is one instance with its buffers, and a block's events (the host's position,
// MIDI notes, the UI's edits) are written into its atom input before run().

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::plugin::testing {

// A URID map of the host's own; the plugin maps what it needs when it is made. Safe from
// several threads, as a host's save thread and its audio thread both map.
class UridMap {
public:
    UridMap();
    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID urid) const;
    LV2_URID_Map* Feature() { return &map_; }
    LV2_URID_Unmap* UnmapFeature() { return &unmap_; }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

// lilv over the build's bundle (and the system's LV2 vocabularies).
class Lv2World {
public:
    Lv2World();
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;
    const LilvPlugin* Plugin() const { return plugin_; }
    LilvWorld* World() const { return world_; }
    UridMap& Urids() { return urids_; }

private:
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    UridMap urids_;
};

struct HostEvent {
    enum class Kind { position, note, stepKey, instrumentSwitch, atom, card, settings, panelWanted };
    Kind kind = Kind::position;
    uint32_t frame = 0;  // in the block
    // position
    std::optional<int64_t> positionFrame;
    std::optional<double> speed;
    std::optional<double> beatsPerMinute;
    std::optional<int64_t> bar;
    std::optional<double> barBeat;
    std::optional<double> beatsPerBar;
    // note: the three bytes; stepKey: line, step, on; instrumentSwitch: instrument, on
    std::array<int, 3> values{};
    // atom: a whole atom (header and body) as a UI wrote it
    std::vector<uint8_t> atom;
    // card: values[0] the slot, text its file's text; settings: values[0] the length and
    // reverb the room size, damping, width and pre-delay
    std::string text;
    std::array<float, 4> reverb{};

    static HostEvent Position(uint32_t at, int64_t frame, double speed, double bpm) {
        HostEvent e;
        e.frame = at;
        e.positionFrame = frame;
        e.speed = speed;
        e.beatsPerMinute = bpm;
        return e;
    }
    // A position with the host's bar and beat, as jalv and the DAWs send it.
    static HostEvent InBar(uint32_t at, int64_t frame, double speed, double bpm, int64_t bar, double barBeat,
                           double beatsPerBar = 4.0) {
        HostEvent e = Position(at, frame, speed, bpm);
        e.bar = bar;
        e.barBeat = barBeat;
        e.beatsPerBar = beatsPerBar;
        return e;
    }
    static HostEvent NoteOn(uint32_t at, int note, int velocity) {
        HostEvent e;
        e.kind = Kind::note;
        e.frame = at;
        e.values = {0x99, note, velocity};
        return e;
    }
    static HostEvent StepKey(int line, int step, bool on) {
        HostEvent e;
        e.kind = Kind::stepKey;
        e.values = {line, step, on ? 1 : 0};
        return e;
    }
    static HostEvent Switch(int instrument, bool on) {
        HostEvent e;
        e.kind = Kind::instrumentSwitch;
        e.values = {instrument, on ? 1 : 0};
        return e;
    }
};

inline constexpr uint32_t kMaxBlock = 4096;

class PluginRun {
public:
    // No instance (null Instance()) when the plugin refuses the rate.
    PluginRun(Lv2World& world, double rate);
    ~PluginRun();
    PluginRun(const PluginRun&) = delete;
    PluginRun& operator=(const PluginRun&) = delete;
    LilvInstance* Instance() const { return instance_; }
    // By port symbol.
    void SetControl(const char* symbol, float value);
    // One run() of `frames` (at most kMaxBlock) with these events, in frame order; the
    // output is appended to left and right.
    void Run(uint32_t frames, const std::vector<HostEvent>& events);
    // Connects the instruments' own outputs (bit n: instrument number n); the others are left
    // unconnected, as they all are at first. Each connected one's output is appended to
    // instruments[n] by Run.
    void ConnectInstrumentOutputs(uint32_t which);
    std::array<std::vector<float>, 12> instruments;
    // Allocations seen inside the run() calls so far.
    uint64_t AllocationsInRun() const { return allocationsInRun_; }
    std::vector<float> left, right;
    // The panel the DSP last told its UI of (pm:lines, pm:switches, pm:step, pm:running,
    // pm:hostTempo), and how many times it told one.
    std::array<int32_t, 6> toldLines{};
    int32_t toldSwitches = 0;
    int32_t toldStep = 0;
    bool toldRunning = false;
    float toldHostTempo = 0.0f;
    int panelsTold = 0;
    int32_t toldLength = 0;
    std::array<float, 4> toldReverb{};
    std::array<std::string, 10> toldCards;  // empty: not told
    // Every atom the DSP put on its output in the last run, whole, as a host hands them to a UI.
    std::vector<std::vector<uint8_t>> toldAtoms;

    // The whole state through the host's save, and back into this instance.
    LilvState* SaveState();
    void RestoreState(const LilvState* state);

private:
    Lv2World& world_;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<uint64_t> atomBuffer_;
    std::vector<uint64_t> notifyBuffer_;
    void ReadNotify();
    std::vector<float> outLeft_, outRight_;
    std::array<std::vector<float>, 12> outInstruments_;
    uint64_t allocationsInRun_ = 0;
};

// Frames where a sound starts: each frame whose sample is not 0 after at least `gap`
// frames of exact silence (or the start).
std::vector<uint64_t> Onsets(const std::vector<float>& samples, uint64_t gap);

}  // namespace quillmark::plugin::testing
