#include "plugin/PluginMachine.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"
#include "cards/CardFile.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"

namespace quillmark::plugin {
namespace {

constexpr float kNotApplied = std::numeric_limits<float>::quiet_NaN();

bool Changed(float now, float before) { return !(now == before); }

bool On(float value) { return value >= 0.5f; }

void SetLineVolume(PluginMachine& machine, int line, float volume) {
    const int row = LineControls(line).slider;
    if (row < 0) return;
    machine.sequencer.panel.sliderOffsets[static_cast<std::size_t>(row)] = FaderOffsetForVolume(volume);
}

void SetTempo(PluginMachine& machine, float bpm) {
    PanelState& panel = machine.sequencer.panel;
    const double tempo = std::clamp(static_cast<double>(std::isfinite(bpm) ? bpm : 120.0f), kHostMinBpm, kHostMaxBpm);
    panel.tempoBpm = tempo;
    panel.tempoKnob = {(tempo - 40.0) / 200.0, (tempo - 40.0) / 200.0, 0, false};
    PassTempo(machine.sequencer);
}

// The transport's edits as the run switch and the clock choice make them, without the
// playhead timer's window calls: run() has no window, and must not reach the platform.
void LeadFromHost(PluginMachine& machine) {
    if (machine.host.leads) return;
    machine.host.leads = true;
    Transport& transport = machine.sequencer.transport;
    transport.source = StepSource::jackTransport;
    machine.sound.audioEngine.EditTimeline([](StepTimeline& timeline) {
        SetTimelineSource(timeline, StepSource::jackTransport);
        timeline.clockTicks = 0;
    });
}

void PressRun(PluginMachine& machine, bool run) {
    SequencerPart& sequencer = machine.sequencer;
    Transport& transport = sequencer.transport;
    transport.running = run;
    if (!run) {
        sequencer.playheadGeneration =
            sequencer.sound.audioEngine.EditTimeline([](StepTimeline& timeline) { return StopTimeline(timeline); });
        return;
    }
    transport.currentStep = 0;
    sequencer.publishedScore = ComposeStepScore(sequencer);
    sequencer.playheadGeneration = sequencer.sound.audioEngine.EditTimeline([&sequencer](StepTimeline& timeline) {
        timeline.score = sequencer.publishedScore;
        SetTimelineTempo(timeline, sequencer.panel.tempoBpm);
        timeline.length = sequencer.transport.sequenceLength;
        return StartTimeline(timeline);
    });
}

// However far or slow a host says it is, our frames stay where a step's frame is exact in a
// double and its whole frame fits the timeline's count: 2^52 frames, thousands of years.
constexpr double kFarthestHostFrame = 4503599627370496.0;

// The follower's position for a span from the block's offset `at`; rolling spans never
// start before the host's frame 0 (RenderFrames splits them there).
platform::TransportPosition PositionAt(const HostTransport& host, uint32_t at) {
    platform::TransportPosition position;
    const double frame = host.rolling ? host.frame + static_cast<double>(at - host.at) : host.frame;
    position.rolling = host.rolling && frame >= 0.0;
    position.frame = frame > 0.0 ? static_cast<uint64_t>(std::llround(frame)) : 0;
    position.hasBeats = true;
    position.beatsPerMinute = std::clamp(host.beatsPerMinute * (host.rolling ? host.speed : 1.0), kHostMinBpm, kHostMaxBpm);
    return position;
}

// --- following the host's bars ---

// The follower plays the bar's steps as they come: at each step's frame it is put on that
// step's first frame, a jump for it, which sounds the step there. Its own grid is kept a
// step a minute long, so it never counts a step of its own between two of ours.
constexpr double kFollowerBpm = 1.0;
// Where a host's bar beat and our count differ by no more than this, the host has only
// rounded (some round to 1/1920 beat) and our count stands; by less than a step, the host
// corrects our count, which no step sounds twice for; further, or where its frame jumps, it
// is a new place (a relocate, a loop), whose step sounds at once.
constexpr double kRoundedBeats = 1.0 / 960.0;
constexpr double kStepBeats = 0.25;
constexpr int64_t kFarthestBar = int64_t{1} << 31;

struct BarStep {
    int64_t bar;
    int64_t step;
    bool operator<(const BarStep& o) const { return bar != o.bar ? bar < o.bar : step < o.step; }
};

int64_t StepsInBar(double beatsPerBar) { return static_cast<int64_t>(std::ceil(beatsPerBar / kStepBeats)); }

BarStep After(const HostBars& bars, BarStep s) {
    return s.step + 1 < StepsInBar(bars.beatsPerBar) ? BarStep{s.bar, s.step + 1} : BarStep{s.bar + 1, 0};
}

BarStep Before(const HostBars& bars, BarStep s) {
    return s.step > 0 ? BarStep{s.bar, s.step - 1} : BarStep{s.bar - 1, StepsInBar(bars.beatsPerBar) - 1};
}

// The frame a step of the count sounds on: the nearest to its beat.
double DueFrame(const HostBars& bars, BarStep s) {
    const double beats = static_cast<double>(s.bar - bars.bar) * bars.beatsPerBar +
                         static_cast<double>(s.step) * kStepBeats - bars.beat;
    return bars.frame + std::nearbyint(beats * bars.framesPerBeat);
}

struct BarPlace {
    int64_t bar;
    double beat;
};

// Where the count stands at frame `frame` (it stands still while the host does).
BarPlace PlaceAt(const HostBars& bars, double frame) {
    if (!bars.counting) return {bars.bar, bars.beat};
    const double beat = bars.beat + (frame - bars.frame) / bars.framesPerBeat;
    const double whole = std::floor(beat / bars.beatsPerBar);
    return {bars.bar + static_cast<int64_t>(whole), std::clamp(beat - whole * bars.beatsPerBar, 0.0, bars.beatsPerBar)};
}

// The last step of the count due at or before frame `frame`.
BarStep StepAt(const HostBars& bars, double frame) {
    const BarPlace place = PlaceAt(bars, frame);
    BarStep s{place.bar, std::min(static_cast<int64_t>(std::floor(place.beat / kStepBeats)), StepsInBar(bars.beatsPerBar) - 1)};
    for (int i = 0; i < 4 && DueFrame(bars, s) > frame; ++i) s = Before(bars, s);
    for (int i = 0; i < 4 && DueFrame(bars, After(bars, s)) <= frame; ++i) s = After(bars, s);
    return s;
}

// From frame `at`, the count goes on from `place`; the step it stands in is due at once.
void CountFrom(HostBars& bars, BarPlace place, uint32_t at, bool newPlace) {
    bars.bar = place.bar;
    bars.beat = place.beat;
    bars.frame = static_cast<double>(at);
    if (newPlace) {
        bars.placed = false;
        const BarStep s{place.bar, std::min(static_cast<int64_t>(std::floor(place.beat / kStepBeats)),
                                            StepsInBar(bars.beatsPerBar) - 1)};
        bars.nextBar = s.bar;
        bars.nextStep = s.step;
    }
}

// How far the host's place lies ahead of ours (behind: below 0), in beats of bars
// `barBeats` long; far (infinite) beyond the bars next to ours.
double BeatsApart(BarPlace ours, BarPlace host, double barBeats) {
    if (host.bar == ours.bar) return host.beat - ours.beat;
    if (host.bar == ours.bar + 1) return host.beat + barBeats - ours.beat;
    if (host.bar == ours.bar - 1) return host.beat - barBeats - ours.beat;
    return std::numeric_limits<double>::infinity();
}

void NoteHostBars(PluginMachine& machine, const HostPositionUpdate& update, uint32_t at, bool frameJumped) {
    HostTransport& host = machine.host;
    HostBars& bars = host.bars;
    const bool wasCounting = bars.counting;
    const BarPlace ours = PlaceAt(bars, static_cast<double>(at));
    if (!bars.on) {
        bars.counting = false;
        bars.placed = false;
        return;
    }
    const double oldBeatsPerBar = bars.beatsPerBar;
    if (update.hasBeatsPerBar && std::isfinite(update.beatsPerBar) && update.beatsPerBar > 0.0) {
        bars.beatsPerBar = std::clamp(update.beatsPerBar, 1.0, 64.0);
    }
    std::optional<BarPlace> theirs;
    if (update.hasBarBeat) {
        // A bar beat at or beyond the bar's end is the next bar's start; none before its start.
        const int64_t bar = update.hasBar ? std::clamp(update.bar, -kFarthestBar, kFarthestBar) : ours.bar;
        const bool beyond = std::isfinite(update.barBeat) && update.barBeat >= bars.beatsPerBar;
        const double beat = std::isfinite(update.barBeat) && update.barBeat > 0.0 && !beyond ? update.barBeat : 0.0;
        BarPlace place{beyond ? bar + 1 : bar, beat};
        if (!update.hasBar) {
            // The bar nearest our count's, for a host that gives its beat alone.
            for (const int64_t nearby : {place.bar - 1, place.bar + 1}) {
                const BarPlace other{nearby, beat};
                if (std::fabs(BeatsApart(ours, other, oldBeatsPerBar)) < std::fabs(BeatsApart(ours, place, oldBeatsPerBar))) {
                    place = other;
                }
            }
        }
        theirs = place;
    }
    const double tempo = std::clamp(host.beatsPerMinute * (host.rolling ? host.speed : 1.0), kHostMinBpm, kHostMaxBpm);
    bars.framesPerBeat = static_cast<double>(machine.rate) * 60.0 / tempo;
    bars.counting = host.rolling;
    if (!host.rolling) {
        // Standing still where the host says it stands; rolling again starts from there.
        CountFrom(bars, theirs.value_or(ours), at, true);
        return;
    }
    if (!wasCounting) {
        CountFrom(bars, theirs.value_or(ours), at, true);
        return;
    }
    if (!theirs) {
        CountFrom(bars, ours, at, false);
        return;
    }
    const double apart = BeatsApart(ours, *theirs, oldBeatsPerBar);
    if (!frameJumped && std::fabs(apart) <= kRoundedBeats) {
        CountFrom(bars, ours, at, false);
    } else {
        CountFrom(bars, *theirs, at, frameJumped || std::fabs(apart) >= kStepBeats);
    }
}

// Renders [at, at + frames) while the host's bars lead: cut at each step's frame, where the
// follower is put on the step.
void RenderCountedFrames(PluginMachine& machine, const BlockOutputs& out, uint32_t at, uint32_t frames) {
    AudioEngine& engine = machine.sound.audioEngine;
    HostBars& bars = machine.host.bars;
    std::array<float*, kInstrumentCount> instruments{};
    const uint32_t end = at + frames;
    for (uint32_t pos = at; pos < end;) {
        const auto here = static_cast<double>(pos);
        uint32_t until = end;
        platform::TransportPosition position;
        position.hasBeats = true;
        position.beatsPerMinute = kFollowerBpm;
        if (bars.counting) {
            const BarStep next{bars.nextBar, bars.nextStep};
            if (DueFrame(bars, next) <= here) {
                // Steps a correction passed over give way to the one the count is in.
                const BarStep s = std::max(next, StepAt(bars, here));
                bars.placed = s.bar >= 0;
                bars.placedStep = s.step;
                bars.placedFrame = here;
                const BarStep following = After(bars, s);
                bars.nextBar = following.bar;
                bars.nextStep = following.step;
            }
            const double due = DueFrame(bars, {bars.nextBar, bars.nextStep});
            if (due < static_cast<double>(end)) until = std::max(pos + 1, static_cast<uint32_t>(due));
            if (bars.placed) {
                const double steps = FramesPerStep(kFollowerBpm, machine.rate);
                position.rolling = true;
                position.frame = static_cast<uint64_t>(static_cast<double>(bars.placedStep) * steps + (here - bars.placedFrame));
            }
        }
        for (std::size_t i = 0; i < instruments.size(); ++i) {
            instruments[i] = out.instruments[i] != nullptr ? out.instruments[i] + pos : nullptr;
        }
        engine.RenderFloatSpan(out.left + pos, out.right + pos, until - pos, &position, std::span<float* const>(instruments));
        pos = until;
    }
}

}  // namespace

bool IsSupportedRate(double rate) { return rate == 44100.0 || rate == 48000.0 || rate == 88200.0 || rate == 96000.0; }

PluginMachine::PluginMachine(uint32_t sampleRate) : rate(sampleRate) {
    applied.fill(kNotApplied);
    AudioEngine& engine = sound.audioEngine;
    // What opening an output does to the engine, at the host's rate.
    engine.SetOutputRate(rate);
    engine.PrepareReverb(static_cast<double>(rate));
    SelectPreset(sound.effectsWindow, 0);
    engine.SetReverbEnabled(false);
    for (uint32_t i = 0; i < kInstrumentCount; ++i) engine.SetSend(i, 0.0f);
    SyncFromEngine(sound.effectsWindow);
    engine.SetAutoStop(true, 0.00001f, 100, 50);
    // Their rows are made here, off the audio thread; a block mixes them only while the host
    // has one of the instruments' outputs connected.
    engine.SetInstrumentOutputs(true);
    LoadInstruments(sound);
    PassTempo(sequencer);
    PublishStepScore(sequencer);
}

ControlValues DefaultControls() {
    ControlValues values{};
    values[kMasterVolume] = 1.0f;
    for (int line = 0; line < kInstrumentLineCount; ++line) values[kLineVolume1 + line] = 0.75f;
    values[kEffectOn] = 0.0f;
    values[kEffectPreset] = 0.0f;
    values[kEffectReturn] = kReverbPresets[0].returnLevel;
    for (int i = 0; i < kInstrumentCount; ++i) values[kSend1 + i] = 0.0f;
    values[kRun] = 0.0f;
    values[kTempo] = 120.0f;
    return values;
}

void ApplyControls(PluginMachine& machine, const ControlValues& values) {
    ControlValues& applied = machine.applied;
    AudioEngine& engine = machine.sound.audioEngine;
    PanelState& panel = machine.sequencer.panel;
    const auto take = [&](int control) {
        if (!Changed(values[control], applied[control])) return false;
        applied[control] = values[control];
        return true;
    };
    if (take(kMasterVolume)) {
        const double knob = std::clamp(static_cast<double>(std::isfinite(values[kMasterVolume]) ? values[kMasterVolume] : 0.0f), 0.0, 1.0);
        panel.volumeKnob = {knob, knob, 0, false};
        engine.SetMasterVolume(MasterGainForKnob(knob));
    }
    bool faders = false;
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        if (!take(kLineVolume1 + line)) continue;
        SetLineVolume(machine, line, values[kLineVolume1 + line]);
        faders = true;
    }
    // The preset first: its values give way to the return and sends set beside it.
    const bool preset = take(kEffectPreset);
    if (preset) SelectPreset(machine.sound.effectsWindow, static_cast<int32_t>(std::lround(std::isfinite(values[kEffectPreset]) ? values[kEffectPreset] : 0.0f)));
    if (take(kEffectReturn) || preset) {
        applied[kEffectReturn] = values[kEffectReturn];
        engine.SetReturn(std::clamp(values[kEffectReturn], 0.0f, 1.0f));
    }
    for (int i = 0; i < kInstrumentCount; ++i) {
        if (take(kSend1 + i) || preset) {
            applied[kSend1 + i] = values[kSend1 + i];
            engine.SetSend(static_cast<uint32_t>(i), std::clamp(values[kSend1 + i], 0.0f, 1.0f));
        }
    }
    if (take(kEffectOn)) engine.SetReverbEnabled(On(values[kEffectOn]));
    if (take(kTempo)) SetTempo(machine, values[kTempo]);
    if (faders) PublishStepScore(machine.sequencer);
    // The run switch is the panel's while the host has given no position.
    if (take(kRun) && !machine.host.leads) {
        const bool run = On(values[kRun]);
        if (run != machine.sequencer.transport.running) PressRun(machine, run);
    }
}

void NoteHostPosition(PluginMachine& machine, const HostPositionUpdate& update, uint32_t at) {
    HostTransport& host = machine.host;
    LeadFromHost(machine);
    // Where the host stood before this position, should it leave the frame out.
    const double realFrame = host.rolling ? (host.frame + static_cast<double>(at - host.at)) * host.speed : host.frame;
    const bool wasRolling = host.rolling;
    const double oldSpeed = host.speed;
    if (update.hasSpeed) host.speed = std::isfinite(update.speed) ? update.speed : 0.0;
    if (update.hasTempo && std::isfinite(update.beatsPerMinute) && update.beatsPerMinute > 0.0) {
        host.beatsPerMinute = update.beatsPerMinute;
    }
    const double hostFrame = update.hasFrame ? static_cast<double>(update.frame) : realFrame;
    const bool frameJumped = wasRolling && std::fabs(hostFrame - realFrame) >= 1.0;
    // A position with a bar beat gives the bars; one with a frame and none, the frame.
    if (update.hasBarBeat) {
        host.bars.on = true;
    } else if (update.hasFrame) {
        host.bars.on = false;
    }
    // Zero, negative or no speed: the host stands still, and so do our steps.
    host.rolling = host.speed > 0.0;
    host.frame = std::clamp(host.rolling ? hostFrame / host.speed : hostFrame, -kFarthestHostFrame, kFarthestHostFrame);
    host.at = at;
    // A new speed where the host goes on from where it was scales our frames afresh: for the
    // follower that is a new tempo on a frame that goes on, not a jump, which would sound the
    // step it is in once more.
    if (!host.bars.on && wasRolling && host.rolling && host.speed != oldSpeed && !frameJumped) {
        const auto frame = static_cast<uint64_t>(std::llround(std::max(host.frame, 0.0)));
        machine.sound.audioEngine.EditTimeline([frame](StepTimeline& timeline) { timeline.transport.nextFrame = frame; });
    }
    NoteHostBars(machine, update, at, frameJumped);
}

void PlayNote(PluginMachine& machine, uint8_t note, uint8_t velocity) {
    if (velocity == 0) return;
    for (int number = 0; number < kInstrumentCount; ++number) {
        if (kDefaultNoteMap[static_cast<std::size_t>(number)] != note) continue;
        const int line = InstrumentLineOf(number);
        const int32_t sample = machine.sound.LineSampleTable[static_cast<std::size_t>(line)]
                                                           [static_cast<std::size_t>(InstrumentSideOf(number))];
        const float gain = LineVolume(machine.sequencer.panel, line) * static_cast<float>(velocity) / 127.0f;
        machine.sound.audioEngine.TriggerVoice(sample, gain);
    }
}

namespace {

// The edits themselves; true where one was made, whose step score the caller publishes.
bool PutStepKey(PluginMachine& machine, int line, int step, bool punched) {
    if (line < 0 || line >= kPatternLines || step < 0 || step >= kPatternSteps) return false;
    machine.sequencer.transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] = punched;
    return true;
}

bool PutInstrumentSwitch(PluginMachine& machine, int instrument, bool on) {
    if (instrument < 0 || instrument >= kInstrumentCount) return false;
    const LineControlRows& rows = LineControls(InstrumentLineOf(instrument));
    const int row = InstrumentSideOf(instrument) == kSideA ? rows.switchA : rows.switchB;
    if (row < 0) return false;
    machine.sequencer.panel.toggleBits.set(static_cast<std::size_t>(row), on);
    return true;
}

}  // namespace

void SetStepKey(PluginMachine& machine, int line, int step, bool punched) {
    if (PutStepKey(machine, line, step, punched)) PublishStepScore(machine.sequencer);
}

void SetInstrumentSwitch(PluginMachine& machine, int instrument, bool on) {
    if (PutInstrumentSwitch(machine, instrument, on)) PublishStepScore(machine.sequencer);
}

void RenderFrames(PluginMachine& machine, const BlockOutputs& out, uint32_t at, uint32_t frames) {
    AudioEngine& engine = machine.sound.audioEngine;
    const HostTransport& host = machine.host;
    float* const left = out.left;
    float* const right = out.right;
    std::array<float*, kInstrumentCount> instruments{};
    const auto from = [&](uint32_t offset) {
        for (std::size_t i = 0; i < instruments.size(); ++i) {
            instruments[i] = out.instruments[i] != nullptr ? out.instruments[i] + offset : nullptr;
        }
        return std::span<float* const>(instruments);
    };
    if (!host.leads) {
        engine.RenderFloatSpan(left + at, right + at, frames, nullptr, from(at));
        return;
    }
    if (host.bars.on) {
        RenderCountedFrames(machine, out, at, frames);
        return;
    }
    // A rolling host before its frame 0 (a count-in): still until the frame it reaches 0.
    const double frame = host.rolling ? host.frame + static_cast<double>(at - host.at) : 0.0;
    if (host.rolling && frame < 0.0) {
        const auto before = static_cast<uint32_t>(std::min<double>(std::ceil(-frame), frames));
        platform::TransportPosition still = PositionAt(host, at);
        still.rolling = false;
        engine.RenderFloatSpan(left + at, right + at, before, &still, from(at));
        at += before;
        frames -= before;
        if (frames == 0) return;
    }
    const platform::TransportPosition position = PositionAt(host, at);
    engine.RenderFloatSpan(left + at, right + at, frames, &position, from(at));
}

void ViewPanel(SoundPart& sound, const SequencerPart& sequencer, PanelView& view) {
    const Transport& transport = sequencer.transport;
    view.lines = {};
    view.switches = 0;
    for (int line = 0; line < kPatternLines; ++line) {
        for (int step = 0; step < kPatternSteps; ++step) {
            if (transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)]) {
                view.lines[static_cast<std::size_t>(line)] |= 1u << step;
            }
        }
    }
    for (int number = 0; number < kInstrumentCount; ++number) {
        const LineControlRows& rows = LineControls(InstrumentLineOf(number));
        const int row = InstrumentSideOf(number) == kSideA ? rows.switchA : rows.switchB;
        if (row >= 0 && sequencer.panel.toggleBits.test(static_cast<std::size_t>(row))) view.switches |= 1u << number;
    }
    view.length = static_cast<uint32_t>(transport.sequenceLength);
    AudioEngine& engine = sound.audioEngine;
    view.roomSize = engine.GetRoomSize();
    view.damping = engine.GetDamping();
    view.width = engine.GetWidth();
    view.preDelay = engine.GetPreDelay();
    view.patternView = transport.patternView;
}

ControlValues ControlsOf(SoundPart& sound, const SequencerPart& sequencer) {
    ControlValues values{};
    const PanelState& panel = sequencer.panel;
    AudioEngine& engine = sound.audioEngine;
    values[kMasterVolume] = static_cast<float>(panel.volumeKnob.value);
    for (int line = 0; line < kInstrumentLineCount; ++line) values[kLineVolume1 + line] = LineVolume(panel, line);
    values[kEffectOn] = engine.IsReverbEnabled() ? 1.0f : 0.0f;
    values[kEffectPreset] = static_cast<float>(CurrentPreset(sound.effectsWindow));
    values[kEffectReturn] = engine.GetReturn();
    for (int i = 0; i < kInstrumentCount; ++i) values[kSend1 + i] = engine.GetSend(static_cast<uint32_t>(i));
    values[kRun] = sequencer.transport.running ? 1.0f : 0.0f;
    values[kTempo] = static_cast<float>(panel.tempoBpm);
    return values;
}

PanelView ViewOf(const PluginMachine& machine) {
    PanelView view;
    ViewPanel(const_cast<SoundPart&>(machine.sound), machine.sequencer, view);
    const Transport& transport = machine.sequencer.transport;
    view.step = static_cast<uint32_t>(transport.currentStep);
    view.running = transport.running;
    view.hostTempo = machine.host.leads ? static_cast<float>(std::clamp(machine.host.beatsPerMinute, kHostMinBpm, kHostMaxBpm)) : 0.0f;
    return view;
}

namespace {

bool TakesLength(int length) { return length > 0 && IsCardSequenceLength(static_cast<uint64_t>(length)); }
bool TakesUnit(float value) { return value >= 0.0f && value <= 1.0f; }
bool TakesPreDelay(float ms) { return ms >= 0.0f && ms <= 200.0f; }

bool CopyCardText(CardText& kept, std::string_view text) {
    if (text.empty() || text.size() > kCardTextLimit) return false;
    std::copy(text.begin(), text.end(), kept.bytes.begin());
    kept.size = static_cast<uint32_t>(text.size());
    return true;
}

}  // namespace

bool KeepCardText(PluginMachine& machine, int slot, std::string_view text) {
    if (slot < 0 || slot >= static_cast<int>(kCardSlotCount)) return false;
    if (!CopyCardText(machine.cardTexts[static_cast<std::size_t>(slot)], text)) return false;
    machine.cardTextsNewer = true;
    return true;
}

void BankFromCardTexts(PluginMachine& machine) {
    if (!machine.cardTextsNewer) return;
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        const CardText& text = machine.cardTexts[slot];
        if (text.size == 0) continue;
        if (std::optional<PunchCard> card = ParseCardFile(std::string_view(text.bytes.data(), text.size))) {
            machine.cardBank.slots[slot] = *card;
        }
    }
    machine.cardTextsNewer = false;
}

void CardTextsFromBank(PluginMachine& machine) {
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        CardText& kept = machine.cardTexts[slot];
        kept.size = 0;
        const PunchCard& card = machine.cardBank.slots[slot];
        if (!card.present) continue;
        const std::string text = CardFileText(card, slot);
        if (text.size() > kCardTextLimit) continue;
        std::copy(text.begin(), text.end(), kept.bytes.begin());
        kept.size = static_cast<uint32_t>(text.size());
    }
    machine.cardTextsNewer = false;
}

void SetPanelSettings(PluginMachine& machine, const PanelSettings& settings) {
    AudioEngine& engine = machine.sound.audioEngine;
    Transport& transport = machine.sequencer.transport;
    if (TakesLength(settings.length) && transport.sequenceLength != static_cast<uint64_t>(settings.length)) {
        transport.sequenceLength = static_cast<uint64_t>(settings.length);
        if (transport.currentStep >= transport.sequenceLength) transport.currentStep = 0;
        PassLength(machine.sequencer);
    }
    if (TakesUnit(settings.roomSize)) engine.SetRoomSize(settings.roomSize);
    if (TakesUnit(settings.damping)) engine.SetDamping(settings.damping);
    if (TakesUnit(settings.width)) engine.SetWidth(settings.width);
    if (TakesPreDelay(settings.preDelay)) engine.SetPreDelay(settings.preDelay);
    // The pattern switch as the panel's: the mixer muted and every voice stopped while it is on.
    if (settings.patternView && transport.patternView != *settings.patternView) {
        transport.patternView = *settings.patternView;
        engine.SetMuted(transport.patternView);
        if (transport.patternView) engine.RequestStopAll();
        PublishStepScore(machine.sequencer);
    }
}

void HoldStepKey(HeldEdits& held, int line, int step, bool punched) {
    if (line < 0 || line >= kPatternLines || step < 0 || step >= kPatternSteps) return;
    const uint32_t bit = 1u << step;
    held.keys[static_cast<std::size_t>(line)] |= bit;
    uint32_t& on = held.punched[static_cast<std::size_t>(line)];
    on = punched ? on | bit : on & ~bit;
}

void HoldInstrumentSwitch(HeldEdits& held, int instrument, bool on) {
    if (instrument < 0 || instrument >= kInstrumentCount) return;
    const uint32_t bit = 1u << instrument;
    held.switches |= bit;
    held.switchesOn = on ? held.switchesOn | bit : held.switchesOn & ~bit;
}

void HoldPanelSettings(HeldEdits& held, const PanelSettings& settings, bool patternViewNow) {
    PanelSettings& kept = held.settings;
    if (TakesLength(settings.length)) kept.length = settings.length;
    if (TakesUnit(settings.roomSize)) kept.roomSize = settings.roomSize;
    if (TakesUnit(settings.damping)) kept.damping = settings.damping;
    if (TakesUnit(settings.width)) kept.width = settings.width;
    if (TakesPreDelay(settings.preDelay)) kept.preDelay = settings.preDelay;
    if (settings.patternView) {
        if (*settings.patternView && !kept.patternView.value_or(patternViewNow)) held.patternViewTurnedOn = true;
        kept.patternView = settings.patternView;
    }
}

bool HoldCardText(HeldEdits& held, int slot, std::string_view text) {
    if (slot < 0 || slot >= static_cast<int>(kCardSlotCount)) return false;
    if (!CopyCardText(held.cardTexts[static_cast<std::size_t>(slot)], text)) return false;
    held.cards |= 1u << slot;
    return true;
}

void SetHeldEdits(PluginMachine& machine, HeldEdits& held) {
    // One step score for all of them.
    bool score = false;
    for (int line = 0; line < kPatternLines; ++line) {
        const auto l = static_cast<std::size_t>(line);
        for (int step = 0; step < kPatternSteps; ++step) {
            if ((held.keys[l] >> step & 1u) != 0) score |= PutStepKey(machine, line, step, (held.punched[l] >> step & 1u) != 0);
        }
    }
    for (int number = 0; number < kInstrumentCount; ++number) {
        if ((held.switches >> number & 1u) != 0) score |= PutInstrumentSwitch(machine, number, (held.switchesOn >> number & 1u) != 0);
    }
    // A pattern switch turned on meanwhile has stopped the voices, though it is off again.
    if (held.patternViewTurnedOn) machine.sound.audioEngine.RequestStopAll();
    SetPanelSettings(machine, held.settings);
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        if ((held.cards >> slot & 1u) == 0) continue;
        machine.cardTexts[slot] = held.cardTexts[slot];
        machine.cardTextsNewer = true;
    }
    if (score) PublishStepScore(machine.sequencer);
    held.keys = {};
    held.punched = {};
    held.switches = 0;
    held.switchesOn = 0;
    held.settings = PanelSettings{};
    held.patternViewTurnedOn = false;
    held.cards = 0;
}

void EndBlock(PluginMachine& machine, uint32_t blockFrames) {
    HostTransport& host = machine.host;
    if (host.rolling) host.frame += static_cast<double>(blockFrames - host.at);
    host.at = 0;
    host.bars.frame -= static_cast<double>(blockFrames);
    host.bars.placedFrame -= static_cast<double>(blockFrames);
    Transport& transport = machine.sequencer.transport;
    TimelineEvent event;
    while (machine.sound.audioEngine.PopTimelineEvent(event)) {
        transport.currentStep = event.step;
        if (event.kind == TimelineEvent::Kind::started) transport.running = true;
        if (event.kind == TimelineEvent::Kind::stopped) transport.running = false;
    }
}

}  // namespace quillmark::plugin
