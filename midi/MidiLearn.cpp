/*
 * Takes incoming short MIDI messages, shows them on the status line and lets control changes work
 * the panel. Learn passes through three steps that share learnState: a press on Learn arms it, a
 * click on the panel picks the target, and the next control change binds the two and saves the
 * profile. Outside learn, a control change is looked up in midiMappings and its value is applied
 * to the element's row, as a glide, a level or a rising edge. Clock bytes go on to the clock
 * follower.
 */
#include "midi/MidiLearn.h"

#include <algorithm>
#include <cstring>

#include "audio/AudioEngine.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "panel/LayoutTable.h"
#include "sequencer/AppMessages.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"
#include "sequencer/StepKeys.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Switches.h"

namespace quillmark {

namespace {

// No range check here: the row has to lie in 0 to kLayoutRowCount - 1, which ApplyMidiValue makes
// sure of before it asks anything about a row.
const LayoutElement& Row(int row) { return LayoutTable[static_cast<std::size_t>(row)]; }

bool IsToggleButton(int row) { return Row(row).visible && std::strcmp(Row(row).type, "ImageToggleButton") == 0; }

// Knobs and faders glide; everything else is a switch of some kind.
bool Glides(int row) { return IsKnob(row) || IsFader(row); }

bool IsLearnable(int row) {
    if (!Row(row).visible) return false;
    return Glides(row) || IsToggleButton(row) || IsRunSwitch(row) || IsPatternSwitch(row) || IsLengthSwitch(row);
}

std::u16string Number(unsigned value) { return WidenAscii(std::to_string(value)); }

// Channels count from 0 in the message and from 1 on the status line: channel 9 shows as CH 10.
std::u16string Channel(unsigned channel) { return u" CH " + Number(channel + 1); }

void PressRunFromMidi(SequencerPart& seq, platform::WindowHandle window, int row) {
    Transport& transport = seq.transport;
    // Unlike a click, step 0 is not sounded at once: a controller's press has no beat.
    if (transport.running) {
        StopPlaying(seq, window);
    } else {
        StartPlaying(seq, window, false);
    }
    InvalidateElement(window, row, 0, true);
    UpdateBeatLamp(transport, window);
    platform::PaintWindowNow(window);
}

// The kinds with an action of their own are tested first, because the last branch flips the switch
// bit of whatever row is left.
void EdgeAction(SequencerPart& seq, platform::WindowHandle window, int row) {
    if (IsPatternSwitch(row)) {
        PressPatternSwitch(seq, window, row);
    } else if (IsRunSwitch(row)) {
        PressRunFromMidi(seq, window, row);
    } else if (IsLengthSwitch(row)) {
        PressLengthSwitch(seq, window, row);
    } else if (IsStepKey(row)) {
        // A step key's state is its hole, not a switch bit.
        if (ToggleStepKeyHole(seq, window, row)) InvalidateElement(window, row, 0, true);
    } else {
        seq.panel.toggleBits.flip(static_cast<std::size_t>(row));
        InvalidateElement(window, row, 0, true);
    }
}

// Returns early when the switch already stands at the level, so a controller sending 70, 71, 72
// sets and repaints it once.
void LevelAction(PanelState& panel, platform::WindowHandle window, int row, bool level) {
    if (!IsToggleButton(row) || panel.toggleBits.test(static_cast<std::size_t>(row)) == level) return;
    panel.toggleBits.set(static_cast<std::size_t>(row), level);
    InvalidateElement(window, row, 0, true);
}

// Of the toggle buttons, only the two clear kinds follow the level; the others flip on a rising
// edge. Rows that are no toggle button also give true, and LevelAction then ignores them.
bool FollowsLevel(int row) {
    if (IsRunSwitch(row) || IsPatternSwitch(row) || IsLengthSwitch(row)) return false;
    if (!IsToggleButton(row)) return true;
    return IsClearAllSwitch(row) || IsLineClearSwitch(row);
}

void HandleControlChange(MidiPart& midi, platform::WindowHandle window, uint8_t channel, uint8_t controller,
                         uint8_t value) {
    LearnState& learn = midi.learnState;
    SetMidiStatus(midi, u"Received: CC " + Number(controller) + u" Value " + Number(value) + Channel(channel));
    // A waiting learn takes the message before the mappings are searched, so the value that makes
    // a binding does not also move a control.
    if (learn.learnWaiting && !learn.learnTarget.empty()) {
        // Has to run before learnTarget is cleared, since it reads the target from there. When
        // saving fails the "Mapped" text is left out, but learn still ends and the binding stays
        // in the list.
        if (AddMapping(midi, channel, controller)) {
            SetMidiStatus(midi, u"Mapped " + WidenAscii(learn.learnTarget) + u" to CC " + Number(controller) +
                                    u" / CH " + Number(channel + 1u));
        }
        // Remembered so that the next message is compared with it: after learning with 127,
        // another 127 is no rising edge.
        midi.lastControllerValue[channel][controller] = value;
        learn.learnWaiting = false;
        learn.learnTarget.clear();
        return;
    }
    const MidiMappings& mappings = midi.midiMappings;
    const auto mapping = std::find_if(mappings.begin(), mappings.end(), [&](const MidiMapping& m) {
        return m.channel == channel && m.controller == controller;
    });
    // Controllers without a mapping leave lastControllerValue as it was.
    if (mapping == mappings.end()) return;
    const int row = FindElementRow(mapping->target);
    uint8_t& last = midi.lastControllerValue[channel][controller];
    // An edge is a crossing from below 64 to 64 or more: 0 then 127 and 63 then 64 count, 100 then
    // 127 does not. The old value has to be read before the next line overwrites it.
    const bool rising = last < 64 && value >= 64;
    last = value;
    ApplyMidiValue(midi, window, row, value, rising);
}

}  // namespace

void OnLearnPressed(MidiPart& midi) {
    // Starts over: a target still waiting for its controller is dropped.
    midi.learnState = {true, false, {}};
    SetMidiStatus(midi, u"Learn: click a control on the instrument");
}

void OnClearMappings(MidiPart& midi) {
    midi.midiMappings.clear();
    // Ends a learn in progress as well. The list stays empty even if saving fails; only the
    // success text depends on the save.
    midi.learnState = {};
    if (SaveProfile(midi)) SetMidiStatus(midi, u"All MIDI mappings cleared");
}

int LearnHitTest(const PanelState& panel, platform::WindowHandle window, int32_t x, int32_t y) {
    // Goes from the last row to the first, so where elements overlap the later row wins.
    for (int row = kLayoutRowCount - 1; row >= 0; --row) {
        if (!IsLearnable(row)) continue;
        // A fader is hit where its handle stands now, so its rectangle is shifted by the current
        // slider offset.
        const int32_t extraX = IsFader(row) ? panel.sliderOffsets[static_cast<std::size_t>(row)] : 0;
        const platform::PixelRect rect = ElementClientRect(window, row, extraX);
        // Right and bottom edges are outside, so a point on the border of two touching elements
        // belongs to one of them.
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return row;
    }
    return -1;
}

// While armed, every press is taken, including one that misses or hits an element without a name;
// learn then stays armed for another try.
bool LearnClick(MidiPart& midi, platform::WindowHandle window, int32_t x, int32_t y) {
    if (!midi.learnState.learnArmed) return false;
    const int row = LearnHitTest(midi.sequencer.panel, window, x, y);
    if (row < 0) {
        SetMidiStatus(midi, u"Learn: click a rotary, slider or button");
        return true;
    }
    const std::string name = Row(row).name;
    if (name.empty()) {
        SetMidiStatus(midi, u"Learn: selected control has no stable ID");
        return true;
    }
    // Moves from armed to waiting; from here on clicks go to the controls again.
    midi.learnState = {false, true, name};
    SetMidiStatus(midi, u"Move a MIDI control for: " + WidenAscii(name));
    return true;
}

// The status byte is the lowest, the two data bytes follow above it. 0x7F07B0 is status 0xB0 with
// data 7 and 127, shown as CC 7 Value 127 CH 1. Statuses from 0xF0 up carry no channel, so they
// fall out of the first switch and are matched by their whole byte in the second.
void HandleMidiMessage(MidiPart& midi, platform::WindowHandle window, uint32_t message, std::optional<MessageTime> arrived) {
    const uint8_t status = message & 0xFF;
    const uint8_t channel = message & 0x0F;
    const uint8_t data1 = (message >> 8) & 0x7F;
    const uint8_t data2 = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
        case 0xB0:
            HandleControlChange(midi, window, channel, data1, data2);
            return;
        case 0x90:
        case 0x80: {
            // A note-on with velocity 0 is a note-off by the MIDI standard.
            const bool on = (status & 0xF0) == 0x90 && data2 != 0;
            SetMidiStatus(midi, u"Received: " + std::u16string(on ? u"NOTE ON " : u"NOTE OFF ") + Number(data1) +
                                    u" Value " + Number(data2) + Channel(channel));
            return;
        }
        case 0xE0:
            // Seven low bits come first, seven high bits second: 0 and 64 give 64 * 128 + 0 =
            // 8192, the centre.
            SetMidiStatus(midi, u"Received: PITCH BEND " + Number(data2 * 128u + data1) + Channel(channel));
            return;
        default:
            break;
    }
    switch (status) {
        case 0xF8:
            OnMidiClock(midi, window, arrived);
            break;
        case 0xFA:
        case 0xFB:
        case 0xFC:
            // The timeline acted on the byte where the sound is made; show what it did.
            if (midi.sequencer.transport.source == StepSource::midiClock) ShowTimeline(midi.sequencer, window);
            break;
        default:
            break;
    }
}

void ApplyMidiValue(MidiPart& midi, platform::WindowHandle window, int row, uint8_t value, bool rising) {
    // A mapping read from a file may name an element the layout does not have, so the row is
    // checked before it indexes anything.
    if (row < 0 || row >= kLayoutRowCount) return;
    SequencerPart& seq = midi.sequencer;
    if (Glides(row)) {
        // Only the target is set here, and the timer below is started for the movement. 0 gives
        // 0.0, 64 about 0.504 and 127 gives 1.0.
        seq.panel.controlTargets[static_cast<std::size_t>(row)] = std::clamp(value / 127.0, 0.0, 1.0);
        platform::SetWindowTimer(window, kControlGlideTimerId, kControlGlidePeriodMs);
        return;
    }
    if (FollowsLevel(row)) {
        LevelAction(seq.panel, window, row, value >= 64);
    } else if (rising) {
        EdgeAction(seq, window, row);
    }
}

bool AddMapping(MidiPart& midi, uint8_t channel, uint8_t controller) {
    const std::string& target = midi.learnState.learnTarget;
    // Removes the target's old controller and the controller's old target. With A on CC 7 and B on
    // CC 8, learning A on CC 8 drops both entries and leaves A on CC 8 alone.
    std::erase_if(midi.midiMappings, [&](const MidiMapping& m) {
        return m.target == target || (m.channel == channel && m.controller == controller);
    });
    midi.midiMappings.push_back({target, channel, controller});
    return SaveProfile(midi);
}

}  // namespace quillmark
