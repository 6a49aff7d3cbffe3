/*
 * Turns the whole machine into one text of named, sized sections and builds a machine back from
 * it. Saving first brings the card bank up to date, then writes the live pattern and panel, the
 * exact values, the cards present and the selected card. Restoring resets the machine, walks the
 * sections one after another, and holds the exact values back until the walk is over. Only then
 * are the card texts, the effects window, the step score and the applied controls brought in line
 * with what was read.
 */
#include "plugin/MachineState.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"
#include "cards/CardFile.h"
#include "cards/CardValues.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"

namespace quillmark::plugin {
namespace {

// A float or double written so that reading it back gives the same bits.
std::string Exact(double value) {
    char buffer[64];
    // With no precision given, to_chars writes the shortest digits that read back to the same
    // double, whatever the locale. It adds no terminating zero, so the string is cut at `end`.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The whole text must be one finite number: "0.5" is read, while "", "0.5x", " 0.5", "inf" and
// "1e999" give nothing.
std::optional<double> ReadExact(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A body "abc" named "x" becomes "@x 3", a newline, "abc" and a newline. The size leaves out the
// closing newline, which the reader checks for; as bodies are taken by size, they may hold
// newlines and '@' themselves.
void AppendSection(std::string& text, std::string_view name, const std::string& body) {
    text += '@';
    text += name;
    text += ' ';
    text += std::to_string(body.size());
    text += '\n';
    text += body;
    text += '\n';
}

// Slots count from 0 and names from 1, so slot 0 is "card1". The reader builds names here too, to
// compare them.
std::string CardName(std::size_t slot) { return "card" + std::to_string(slot + 1); }

// What the card rounds, to the last bit: knobs, the tempo, fader positions, the effects.
std::string ExactText(PluginMachine& machine) {
    const PanelState& panel = machine.sequencer.panel;
    AudioEngine& engine = machine.sound.audioEngine;
    std::string text;
    const auto line = [&text](std::string_view key, const std::string& value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("TEMPO_BPM", Exact(panel.tempoBpm));
    line("TEMPO_KNOB", Exact(panel.tempoKnob.value));
    line("VOLUME_KNOB", Exact(panel.volumeKnob.value));
    for (int l = 0; l < kInstrumentLineCount; ++l) {
        const int row = LineControls(l).slider;
        // The key carries the line's number, not its slider row; a line without a slider has a
        // negative row and is left out.
        if (row >= 0) line("FADER" + std::to_string(l + 1), std::to_string(panel.sliderOffsets[static_cast<std::size_t>(row)]));
    }
    for (int i = 0; i < kInstrumentCount; ++i) line("SEND" + std::to_string(i + 1), Exact(engine.GetSend(static_cast<uint32_t>(i))));
    line("RETURN", Exact(engine.GetReturn()));
    line("ROOM_SIZE", Exact(engine.GetRoomSize()));
    line("DAMPING", Exact(engine.GetDamping()));
    line("WIDTH", Exact(engine.GetWidth()));
    line("PREDELAY_MS", Exact(engine.GetPreDelay()));
    return text;
}

// A value that is unreadable or out of range changes nothing, so what the reset or the live card
// set stays. Unknown keys fall through without effect.
void ApplyExactLine(PluginMachine& machine, std::string_view key, std::string_view value) {
    const std::optional<double> number = ReadExact(value);
    if (!number) return;
    PanelState& panel = machine.sequencer.panel;
    AudioEngine& engine = machine.sound.audioEngine;
    const double v = *number;
    const bool unit = v >= 0.0 && v <= 1.0;
    if (key == "TEMPO_BPM") {
        if (v < 40.0 || v > 240.0) return;
        // The tempo alone is set here; the knob's position has its own line and is not worked out
        // from the tempo.
        panel.tempoBpm = v;
        PassTempo(machine.sequencer);
    } else if (key == "TEMPO_KNOB") {
        if (unit) panel.tempoKnob = {v, v, 0, false};
    } else if (key == "VOLUME_KNOB") {
        if (!unit) return;
        panel.volumeKnob = {v, v, 0, false};
        engine.SetMasterVolume(MasterGainForKnob(v));
    } else if (key.starts_with("FADER")) {
        const std::optional<int32_t> l = ParseCardInt(key.substr(5));
        // "FADER3" with 120 is for line index 2. Offsets are whole numbers from 0 to the fader's
        // travel, which is checked before the cast to an integer so that the cast loses nothing.
        if (!l || *l < 1 || *l > kInstrumentLineCount || v < 0.0 || v > kFaderTravel || v != std::trunc(v)) return;
        const int row = LineControls(*l - 1).slider;
        if (row >= 0) panel.sliderOffsets[static_cast<std::size_t>(row)] = static_cast<int32_t>(v);
    } else if (key.starts_with("SEND")) {
        const std::optional<int32_t> i = ParseCardInt(key.substr(4));
        if (i && *i >= 1 && *i <= kInstrumentCount && unit) engine.SetSend(static_cast<uint32_t>(*i - 1), static_cast<float>(v));
    } else if (key == "RETURN") {
        if (unit) engine.SetReturn(static_cast<float>(v));
    } else if (key == "ROOM_SIZE") {
        if (unit) engine.SetRoomSize(static_cast<float>(v));
    } else if (key == "DAMPING") {
        if (unit) engine.SetDamping(static_cast<float>(v));
    } else if (key == "WIDTH") {
        if (unit) engine.SetWidth(static_cast<float>(v));
    } else if (key == "PREDELAY_MS") {
        if (v >= 0.0 && v <= 200.0) engine.SetPreDelay(static_cast<float>(v));
    }
}

void ApplyExactText(PluginMachine& machine, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return;  // a line cut short
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // The first '=' splits key from value; a line without one is skipped and the reading goes
        // on.
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) ApplyExactLine(machine, line.substr(0, equals), line.substr(equals + 1));
    }
}

void ResetMachine(PluginMachine& machine) {
    SequencerPart& sequencer = machine.sequencer;
    AudioEngine& engine = machine.sound.audioEngine;
    const bool running = sequencer.transport.running;
    sequencer.panel = PanelState{};
    sequencer.transport.livePattern = {};
    sequencer.transport.sequenceLength = kPatternSteps;
    // The playhead keeps its place unless the reset length no longer reaches it; a step at or past
    // the end goes to 0.
    if (sequencer.transport.currentStep >= sequencer.transport.sequenceLength) sequencer.transport.currentStep = 0;
    sequencer.transport.running = running;
    PassLength(sequencer);
    PassTempo(sequencer);
    SelectPreset(machine.sound.effectsWindow, 0);
    engine.SetReverbEnabled(false);
    // After the preset, so that the zeros stand over any sends it brings.
    for (uint32_t i = 0; i < kInstrumentCount; ++i) engine.SetSend(i, 0.0f);
    engine.SetMasterVolume(MasterGainForKnob(sequencer.panel.volumeKnob.value));
    SyncFromEngine(machine.sound.effectsWindow);
    machine.cardBank = CardBank{};
    machine.cardTexts = {};
    machine.cardTextsNewer = false;
}

// ApplyControls acts on a control only where it differs from `applied`, so the values just
// restored are not set again by equal ones from the host. NaN equals nothing, so the next run
// value is taken whatever it is.
void CountControlsApplied(PluginMachine& machine) {
    ControlValues& applied = machine.applied;
    applied = ControlsOf(machine.sound, machine.sequencer);
    applied[kRun] = std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

std::string SaveMachineText(PluginMachine& machine) {
    // Card texts kept since the bank was last made are parsed into it first; without this the
    // older cards would be saved.
    BankFromCardTexts(machine);
    std::string text(kStateHeader);
    text += std::to_string(kStateVersion);
    text += '\n';
    PunchCard live;
    live.present = true;
    live.grid = machine.sequencer.transport.livePattern;
    live.settings = CaptureCardSettings(machine.sequencer);
    AppendSection(text, "live", CardFileText(live, 0));
    AppendSection(text, "exact", ExactText(machine));
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        const PunchCard& card = machine.cardBank.slots[slot];
        // Empty slots get no section, and the reset on restoring leaves them empty.
        if (card.present) AppendSection(text, CardName(slot), CardFileText(card, slot));
    }
    AppendSection(text, "selected", std::to_string(machine.cardBank.selectedCard + 1));
    return text;
}

void RestoreMachineText(PluginMachine& machine, std::string_view text) {
    ResetMachine(machine);
    // Any version: what this one knows of a newer one's text is read, the rest skipped.
    if (text.starts_with(kStateHeader)) {
        const std::size_t headerEnd = text.find('\n');
        text.remove_prefix(headerEnd == std::string_view::npos ? text.size() : headerEnd + 1);
    } else {
        // A text without the header leaves nothing to walk, but the closing steps below still run
        // on the reset machine.
        text = {};
    }
    std::optional<std::string_view> exact;
    while (text.starts_with('@')) {
        const std::size_t lineEnd = text.find('\n');
        if (lineEnd == std::string_view::npos) break;
        const std::string_view head = text.substr(1, lineEnd - 1);
        // The last space parts name from size: "@card3 120" gives "card3" and "120".
        const std::size_t space = head.rfind(' ');
        if (space == std::string_view::npos) break;
        const std::string_view name = head.substr(0, space);
        const std::string_view size = head.substr(space + 1);
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), length);
        if (error != std::errc() || end != size.data() + size.size()) break;
        text.remove_prefix(lineEnd + 1);
        // A section cut short ends the reading; what came before it stands.
        if (length >= text.size() || text[length] != '\n') break;
        const std::string_view body = text.substr(0, length);
        text.remove_prefix(length + 1);
        if (name == "live") {
            if (const std::optional<PunchCard> card = ParseCardFile(body)) {
                machine.sequencer.transport.livePattern = card->grid;
                ApplyCardSettings(machine.sequencer, nullptr, *card);
            }
        } else if (name == "exact") {
            // Only noted here, so the exact values win wherever their section stands; of several,
            // the last counts.
            exact = body;
        } else if (name == "selected") {
            const std::optional<int32_t> slot = ParseCardInt(body);
            if (slot && *slot >= 1 && *slot <= static_cast<int32_t>(kCardSlotCount)) {
                machine.cardBank.selectedCard = static_cast<std::size_t>(*slot - 1);
            }
        } else if (name.starts_with("card")) {
            const std::optional<int32_t> slot = ParseCardInt(name.substr(4));
            // The range is tested before the name is built from the slot. Comparing names turns
            // away other spellings of a number, such as "card01". The section is already taken off
            // the text, so the walk goes on with the next.
            if (!slot || *slot < 1 || *slot > static_cast<int32_t>(kCardSlotCount) || name != CardName(static_cast<std::size_t>(*slot - 1))) continue;
            if (std::optional<PunchCard> card = ParseCardFile(body)) machine.cardBank.slots[static_cast<std::size_t>(*slot - 1)] = *card;
        }
    }
    // After the card, whose rounded values it refines.
    if (exact) ApplyExactText(machine, *exact);
    // Makes the kept texts match the restored bank and clears the mark that they are newer, so the
    // next save does not parse them over it.
    CardTextsFromBank(machine);
    SyncFromEngine(machine.sound.effectsWindow);
    // The pattern and fader offsets were written straight into the machine, so one step score is
    // published for all of them.
    PublishStepScore(machine.sequencer);
    // Last, as it reads the panel and engine values that the steps above settle.
    CountControlsApplied(machine);
}

}  // namespace quillmark::plugin
