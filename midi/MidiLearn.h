#pragma once
// MIDI learn and what a mapped controller does: the mapping list of the connected device,
// the Armed / Waiting / Idle learn states with their status texts, the handling of every
// incoming short message, and the action of a controller value on each kind of control.
// GUI thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "sequencer/AppMessages.h"

namespace quillmark {

struct MidiPart;
struct PanelState;

struct MidiMapping {
    std::string target;  // an element name, as clicked or as read from a file
    uint8_t channel = 0;     // 0..15
    uint8_t controller = 0;  // 0..127

    friend bool operator==(const MidiMapping&, const MidiMapping&) = default;
};

// The MIDI part's midiMappings: first match wins. A learnt binding never leaves two entries
// with the same target or the same channel and controller; lists read from files may.
using MidiMappings = std::vector<MidiMapping>;

struct LearnState {
    bool learnArmed = false;    // the next press on the panel picks the target
    bool learnWaiting = false;  // the next control change binds learnTarget
    std::string learnTarget;
};
// [channel][controller]: the last value of each controller that matched a mapping or
// completed a learn.
using ControllerValues = std::array<std::array<uint8_t, 128>, 16>;

void OnLearnPressed(MidiPart& midi);
void OnClearMappings(MidiPart& midi);

// Called for every left press the overlay declined, before any control sees it; true when
// learn took the press.
bool LearnClick(MidiPart& midi, platform::WindowHandle window, int32_t x, int32_t y);
// The topmost learnable element under the client point (knobs, faders where their handle
// is, switches, step keys), -1 when none.
int LearnHitTest(const PanelState& panel, platform::WindowHandle window, int32_t x, int32_t y);

// Every WM_APP_MIDI that is no notification; `arrived` is when the MIDI thread received it.
void HandleMidiMessage(MidiPart& midi, platform::WindowHandle window, uint32_t message,
                       std::optional<MessageTime> arrived = std::nullopt);
// A controller value 0..127 on one element: knobs and faders glide toward it, switches act
// on a rising edge or follow its level.
void ApplyMidiValue(MidiPart& midi, platform::WindowHandle window, int row, uint8_t value, bool rising);
// Binds learnTarget to the controller, replacing whatever either was bound to; false when
// the profile could not be saved (the binding holds for the run).
bool AddMapping(MidiPart& midi, uint8_t channel, uint8_t controller);

}  // namespace quillmark
