#pragma once
// One drum machine inside a plugin host: the parts that make its sound and keep its panel,
// the host's transport as the step source once the host has given a position, and the
// control ports' values as last applied. The host's audio thread drives everything here
// from run(); instantiation and state run where the host forbids run() at the same time.
// Sections: controls · the host's position · one machine · a block's work.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "audio/SoundPart.h"
#include "cards/CardBank.h"
#include "sequencer/SequencerPart.h"

namespace quillmark::plugin {

// --- controls ---

// The automatable inputs, in port order after the event input and the two outputs.
enum Control : int {
    kMasterVolume = 0,
    kLineVolume1,  // six of them, lines 1 … 6
    kEffectOn = kLineVolume1 + 6,
    kEffectPreset,
    kEffectReturn,
    kSend1,  // twelve, by instrument number
    kRun = kSend1 + 12,
    kTempo,
    kControlCount,
};
using ControlValues = std::array<float, kControlCount>;

// The sample rates the instruments are made for (44.1 and 48 kHz and their doubles).
bool IsSupportedRate(double rate);

// --- the host's position ---

// What a time:Position said, each field only when it was there.
struct HostPositionUpdate {
    bool hasFrame = false;
    int64_t frame = 0;
    bool hasSpeed = false;
    double speed = 0.0;
    bool hasTempo = false;
    double beatsPerMinute = 0.0;
    bool hasBar = false;
    int64_t bar = 0;
    bool hasBarBeat = false;
    double barBeat = 0.0;
    bool hasBeatsPerBar = false;
    double beatsPerBar = 0.0;
};

// Our count of the host's bars, once a position gives time:barBeat: each bar starts the
// pattern at step 0 and its steps fall at every quarter of its beats, the count going on at
// the position's tempo until the next one. Frames are the block's (earlier blocks' below 0).
struct HostBars {
    bool on = false;        // the last position with a frame or a bar beat had a bar beat
    bool counting = false;  // the host rolls: the count goes on from its place
    double beatsPerBar = 4.0;
    double framesPerBeat = 24000.0;
    // The count's place: beat `beat` of bar `bar` at frame `frame`.
    int64_t bar = 0;
    double beat = 0.0;
    double frame = 0.0;
    // The next step to sound, and the step last sounded with its frame (none before the
    // first, after a relocate and in bars before bar 0, a count-in).
    int64_t nextBar = 0;
    int64_t nextStep = 0;
    bool placed = false;
    int64_t placedStep = 0;
    double placedFrame = 0.0;
};

// The host's transport as our steps follow it. The host's frames become frames of the
// shared-transport follower (audio/StepTimeline.h): at a speed other than 1 they are scaled
// so they advance one per rendered frame and the tempo by the speed, which leaves each
// step where the host's beat grid puts it. The tempo is clamped to 40 … 240 BPM.
struct HostTransport {
    bool leads = false;  // a position has come: the host's transport rules from then on
    bool rolling = false;
    double speed = 0.0;
    double beatsPerMinute = 120.0;
    // The follower's frame at the block's offset `at`.
    double frame = 0.0;
    uint32_t at = 0;
    HostBars bars;
};

inline constexpr double kHostMinBpm = 40.0;
inline constexpr double kHostMaxBpm = 240.0;

// --- one machine ---

// A slot's card as its file's text, which run() copies in and out without parsing: a card
// file is a few hundred bytes; one longer than this is refused.
inline constexpr std::size_t kCardTextLimit = 2048;
struct CardText {
    std::array<char, kCardTextLimit> bytes{};
    uint32_t size = 0;  // 0: the slot is empty
};

struct PluginMachine {
    // Decodes the instruments for the rate (one of IsSupportedRate's).
    explicit PluginMachine(uint32_t rate);
    PluginMachine(const PluginMachine&) = delete;
    PluginMachine& operator=(const PluginMachine&) = delete;

    SoundPart sound;
    CardBank cardBank;
    SequencerPart sequencer{sound};
    HostTransport host;
    uint32_t rate;
    // What each control last set; not a number until the first block applies it.
    ControlValues applied;
    // The bank as the UI sent or the state gave it; cardBank follows it before a save.
    std::array<CardText, kCardSlotCount> cardTexts{};
    bool cardTextsNewer = false;
};

// A card the UI saved into a slot (0 … 9), its text copied as it came; false (and nothing
// kept) for a slot out of range or a text too long.
bool KeepCardText(PluginMachine& machine, int slot, std::string_view text);
// The bank from the texts (a text that does not parse leaves its slot empty), and back.
void BankFromCardTexts(PluginMachine& machine);
void CardTextsFromBank(PluginMachine& machine);
// The settings of #Settings: a length of the length switches', reverb values in range and
// the pattern switch where given are taken, anything else left as it is.
struct PanelSettings {
    int length = 0;
    float roomSize = -1.0f, damping = -1.0f, width = -1.0f, preDelay = -1.0f;
    std::optional<bool> patternView;
};
void SetPanelSettings(PluginMachine& machine, const PanelSettings& settings);

// --- the UI's edits while a save has the machine ---

// The UI's edits of blocks that could not have the machine, kept as what they set: the last
// of each step key, switch and setting, and each slot's last card. However many come while a
// save lasts, they take this room and no more, and none is lost; the next block that has the
// machine sets them as they would have been set one by one.
struct HeldEdits {
    std::array<uint32_t, 6> keys{};     // bit k of line l: its step k's key was set …
    std::array<uint32_t, 6> punched{};  // … to punched
    uint32_t switches = 0;              // bit n: instrument number n's switch was set …
    uint32_t switchesOn = 0;            // … to on
    PanelSettings settings;
    bool patternViewTurnedOn = false;  // which stops every voice
    uint32_t cards = 0;             // bit n: slot n's card came
    std::array<CardText, kCardSlotCount> cardTexts{};
};
void HoldStepKey(HeldEdits& held, int line, int step, bool punched);
void HoldInstrumentSwitch(HeldEdits& held, int instrument, bool on);
// `patternViewNow`: the machine's pattern switch as it stands.
void HoldPanelSettings(HeldEdits& held, const PanelSettings& settings, bool patternViewNow);
// As KeepCardText.
bool HoldCardText(HeldEdits& held, int slot, std::string_view text);
// Sets what was held into the machine, and holds nothing any more.
void SetHeldEdits(PluginMachine& machine, HeldEdits& held);

// The control ports' defaults (the Turtle file's), by Control.
ControlValues DefaultControls();

// What the UI shows of the machine, as the DSP tells it.
struct PanelView {
    std::array<uint32_t, 6> lines{};  // bit k: step k punched
    uint32_t switches = 0;            // bit n: instrument number n on
    uint32_t step = 0;
    bool running = false;
    float hostTempo = 0.0f;  // 0 while the host does not lead
    uint32_t length = 16;
    float roomSize = 0.0f, damping = 0.0f, width = 0.0f, preDelay = 0.0f;
    bool patternView = false;
    bool operator==(const PanelView&) const = default;
};
PanelView ViewOf(const PluginMachine& machine);
// The pattern, the instrument switches, the length, the reverb values and the pattern switch
// as a machine's sequencer and engine hold them, into `view`; the step, the run and the host's
// tempo are left as they were.
void ViewPanel(SoundPart& sound, const SequencerPart& sequencer, PanelView& view);
// The controls as a machine's panel and engine stand: what its ports would say.
ControlValues ControlsOf(SoundPart& sound, const SequencerPart& sequencer);

// --- a block's work ---

// Applies the controls that changed since they were last applied, as the panel's own
// controls would set them.
void ApplyControls(PluginMachine& machine, const ControlValues& values);
// A time:Position at the block's offset `at`.
void NoteHostPosition(PluginMachine& machine, const HostPositionUpdate& update, uint32_t at);
// A note-on: the General MIDI drum note's instrument (midi/MidiOut's map) at the velocity
// times its line's fader, from the next frame rendered. Other notes sound nothing.
void PlayNote(PluginMachine& machine, uint8_t note, uint8_t velocity);
// The panel's edits the UI sends.
void SetStepKey(PluginMachine& machine, int line, int step, bool punched);
void SetInstrumentSwitch(PluginMachine& machine, int instrument, bool on);
// The host's buffers of a block: the main pair, and the instruments' own outputs by
// instrument number (null where the host left one unconnected).
struct BlockOutputs {
    float* left = nullptr;
    float* right = nullptr;
    std::array<float*, kInstrumentCount> instruments{};
};
// Renders the block's frames [at, at + frames) into the outputs (those frames' places).
void RenderFrames(PluginMachine& machine, const BlockOutputs& out, uint32_t at, uint32_t frames);
// After the block's last frame: the host's position moves on to the next block's offset 0,
// and the timeline's events are read into the panel's transport.
void EndBlock(PluginMachine& machine, uint32_t blockFrames);

}  // namespace quillmark::plugin
