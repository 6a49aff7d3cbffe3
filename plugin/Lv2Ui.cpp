// The plugin's X11 UI: the standalone's panel, drawn by the same renderer, on an Xlib window
// inside the host's. A machine of the UI's own mirrors the DSP's: what the DSP tells
// (control ports, the #Panel messages) is set into it, the user's presses and drags go to it
// through the main window's own dispatch (on the headless window seam, which keeps what is
// to be repainted), and whatever changed in it afterwards goes back to the DSP as control
// port values and #StepKey and #InstrumentSwitch messages. Nothing is shared with the DSP
// but those, so the UI may run apart from it. The host's idle calls drive everything.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <cstring>
#include <new>

#include "app/Machine.h"
#include "app/MainWindowEvents.h"
#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"
#include "panel/ElementImages.h"
#include "panel/LayoutScale.h"
#include "panel/TopBarLayout.h"
#include "platform/cairo/CairoHandles.h"
#include "platform/headless/HeadlessMainWindow.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/x11/X11PanelWindow.h"
#include "plugin/PluginMachine.h"
#include "plugin/PluginUris.h"
#include "cards/CardFile.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "sequencer/AppMessages.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/PanelState.h"
#include "sequencer/Playhead.h"
#include "sequencer/Tempo.h"
#include "ui/CardInsertion.h"
#include "ui/AboutWindow.h"
#include "ui/CardMenu.h"

namespace quillmark::plugin {
namespace {

// The scale the panel opens at: the smallest whose top bar would keep even the standalone's
// EFFECTS apart from the tempo box (they meet below 864 pixels), and the standalone's zoom step.
constexpr double kOpeningScale = 0.6;
constexpr double kZoomStep = 0.05;
// Positions here double as indexes into UiInstance::timerDue, whose size of 2 is written out
// separately: a third timer needs a third slot there, or FireDueTimers would index past its end.
constexpr std::array<uint32_t, 2> kAnimationTimers{kCardInsertionTimerId, kControlGlideTimerId};

// Filled by position in Instantiate, so the order of these fields is the order of the map calls
// there. A new field has to go in at the same place in both lists, otherwise every later URID ends
// up under the wrong name without a compile error.
struct UiUris {
    LV2_URID atomObject, atomInt, atomBool, atomFloat, atomVector, eventTransfer;
    LV2_URID stepKey, instrumentSwitch, panelWanted, panel;
    LV2_URID line, step, instrument, on, lines, switches, running, hostTempo;
    LV2_URID atomString, card, settings, slot, text, length, roomSize, damping, width, preDelay, patternView;
};

// All the state of one open UI, made by Instantiate and deleted by Cleanup. The host gets its
// address as the opaque handle and passes it back to Idle and PortEvent.
struct UiInstance {
    Machine machine;
    UiUris uris{};
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2UI_Resize* resize = nullptr;
    // Used again for each outgoing message: SendObject points it at a fresh stack buffer every
    // time, so nothing is kept in it between messages but the mapped types.
    LV2_Atom_Forge forge{};
    platform::WindowHandle window = nullptr;  // the headless main window the dispatch draws
    platform::x11::PanelWindow* x = nullptr;
    // What the DSP has (as it told or was told), so only changes go back.
    PanelView dsp;
    // Indexed by control number, not by port: port kFirstControlPort + c belongs to entry c.
    // SendChanges writes a port only where the mirror differs from this array.
    ControlValues controls{};
    // Starts true, so the first Idle paints the whole panel although nothing was invalidated yet.
    bool repaint = true;
    // When each animation timer is next to fire; empty while that timer isn't set on the headless
    // window.
    std::array<std::optional<std::chrono::steady_clock::time_point>, 2> timerDue{};
    // Set by FireDueTimers and cleared by each Idle. A timer may move a control with no event
    // delivered, and this is what makes SendChanges run then as well.
    bool fired = false;
    // INFO: the About page over the panel until the next press (the standalone's window,
    // drawn by its own painter, inside the plugin's).
    bool infoShown = false;
    // Owns the pixels of the picture WithInfo returns, so they outlive that call and can still be
    // presented.
    platform::CanvasPtr composed;
};

// The About page's size as its window paints it (above the EXIT button).
constexpr platform::PixelSize kInfoPage{620, 470};

// The DSP's last word and the mirror's present state in one view. Compared with that same last
// word, it differs only where the mirror was changed since, which is what SendChanges relies on.
PanelView MirrorView(Machine& machine, const PanelView& told) {
    PanelView view = told;  // the step, the run and the host's tempo are the DSP's
    ViewPanel(machine.sound, machine.sequencer, view);
    return view;
}

// Builds one atom object and hands it to the host for the DSP's events port. A zero textKey means
// no text property. The keys must be mapped and the forge initialised before the first call, as
// Instantiate does.
void SendObject(UiInstance& self, LV2_URID type, std::initializer_list<std::pair<LV2_URID, int32_t>> ints,
                std::initializer_list<std::pair<LV2_URID, float>> floats = {}, LV2_URID textKey = 0,
                std::string_view text = {}) {
    // Atoms need 8-byte alignment. The 512 spare bytes hold the headers and number properties: an
    // object header takes 16 bytes and each number property 24, so the settings message with its
    // six properties comes to 160. Callers keep text within kCardTextLimit.
    alignas(8) uint8_t buffer[kCardTextLimit + 512];
    lv2_atom_forge_set_buffer(&self.forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame frame;
    // With a plain buffer set, the forge's reference is the address of the atom itself, which
    // makes this cast valid. It would not be with a forge sink.
    auto* atom = reinterpret_cast<LV2_Atom*>(lv2_atom_forge_object(&self.forge, &frame, 0, type));
    for (const auto& [key, value] : ints) {
        lv2_atom_forge_key(&self.forge, key);
        // The two flags go out as Bool atoms and all other integers as Int. A new flag has to be
        // named here too, or it travels as an Int and a receiver that checks for Bool passes over
        // it.
        key == self.uris.on || key == self.uris.patternView ? lv2_atom_forge_bool(&self.forge, value != 0) : lv2_atom_forge_int(&self.forge, value);
    }
    for (const auto& [key, value] : floats) {
        lv2_atom_forge_key(&self.forge, key);
        lv2_atom_forge_float(&self.forge, value);
    }
    if (textKey != 0) {
        lv2_atom_forge_key(&self.forge, textKey);
        // The forge adds the terminating zero itself and counts it in the atom's size, so the view
        // need not end in one.
        lv2_atom_forge_string(&self.forge, text.data(), static_cast<uint32_t>(text.size()));
    }
    lv2_atom_forge_pop(&self.forge, &frame);
    // With the event transfer format the host expects a complete atom, so the size given includes
    // the atom's own header and not just its body.
    self.write(self.controller, kEventsInPort, lv2_atom_total_size(atom), self.uris.eventTransfer, atom);
}

// Whatever the user changed in the mirror goes to the DSP.
void SendChanges(UiInstance& self) {
    // The mirror is compared with what the DSP was last known to have, the differences are sent,
    // and the record is brought up to date at once. A second call without a change in between thus
    // sends nothing, and no answer from the DSP is awaited.
    const PanelView view = MirrorView(self.machine, self.dsp);
    for (int line = 0; line < kPatternLines; ++line) {
        // The exclusive or leaves a bit set for each step that differs. With 0101 in the mirror
        // and 0001 at the DSP the result is 0100, so one message goes out, for step 2, with its
        // new state on.
        const uint32_t changed = view.lines[static_cast<std::size_t>(line)] ^ self.dsp.lines[static_cast<std::size_t>(line)];
        for (int step = 0; step < kPatternSteps; ++step) {
            if ((changed >> step & 1u) == 0) continue;
            SendObject(self, self.uris.stepKey,
                       {{self.uris.line, line}, {self.uris.step, step},
                        {self.uris.on, static_cast<int32_t>(view.lines[static_cast<std::size_t>(line)] >> step & 1u)}});
        }
    }
    for (int number = 0; number < kInstrumentCount; ++number) {
        // The shift binds tighter than the mask, so this picks bit number out of the switches that
        // differ and skips those that agree.
        if (((view.switches ^ self.dsp.switches) >> number & 1u) == 0) continue;
        SendObject(self, self.uris.instrumentSwitch,
                   {{self.uris.instrument, number}, {self.uris.on, static_cast<int32_t>(view.switches >> number & 1u)}});
    }
    self.dsp.lines = view.lines;
    self.dsp.switches = view.switches;
    const UiUris& u = self.uris;
    // One differing setting sends all six together, so the message always carries a full set and
    // the record below is updated as a whole.
    if (view.length != self.dsp.length || view.roomSize != self.dsp.roomSize || view.damping != self.dsp.damping ||
        view.width != self.dsp.width || view.preDelay != self.dsp.preDelay || view.patternView != self.dsp.patternView) {
        SendObject(self, u.settings, {{u.length, static_cast<int32_t>(view.length)}, {u.patternView, view.patternView ? 1 : 0}},
                   {{u.roomSize, view.roomSize}, {u.damping, view.damping}, {u.width, view.width}, {u.preDelay, view.preDelay}});
        self.dsp.length = view.length;
        self.dsp.roomSize = view.roomSize;
        self.dsp.damping = view.damping;
        self.dsp.width = view.width;
        self.dsp.preDelay = view.preDelay;
        self.dsp.patternView = view.patternView;
    }
    const ControlValues values = ControlsOf(self.machine.sound, self.machine.sequencer);
    for (int c = 0; c < kControlCount; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        // While the host leads, the tempo box shows its tempo: that is not ours to send.
        if (c == kTempo && self.dsp.hostTempo > 0.0f) continue;
        // Exact comparison works because SetMirrorControl stores the values as the mirror gives
        // them back, not as they arrived. Otherwise a value the panel rounds would look like a
        // change by the user and be written back to the port.
        if (values[i] == self.controls[i]) continue;
        self.controls[i] = values[i];
        // Format 0 is LV2's plain float control value; the port index is the control number
        // counted from the first control port.
        self.write(self.controller, kFirstControlPort + static_cast<uint32_t>(c), sizeof(float), 0, &values[i]);
    }
}

// Takes a control port's value from the host into the mirror. It also updates self.controls, so
// that SendChanges doesn't return the same value to the host as if the user had set it.
void SetMirrorControl(UiInstance& self, int control, float value) {
    Machine& machine = self.machine;
    PanelState& panel = machine.sequencer.panel;
    AudioEngine& engine = machine.sound.audioEngine;
    // This store lasts only when the tempo branch returns early: on the other paths the whole
    // array is read back from the mirror at the end. While the host leads, it keeps the port's own
    // tempo, against which the panel's tempo is compared once the host stops leading.
    self.controls[static_cast<std::size_t>(control)] = value;
    if (control == kMasterVolume) {
        const double knob = std::clamp(static_cast<double>(value), 0.0, 1.0);
        panel.volumeKnob = {knob, knob, 0, false};
    } else if (control >= kLineVolume1 && control < kLineVolume1 + kInstrumentLineCount) {
        // A negative row means the line has no slider on the panel, and the value then changes
        // nothing in the mirror.
        const int row = LineControls(control - kLineVolume1).slider;
        if (row >= 0) panel.sliderOffsets[static_cast<std::size_t>(row)] = FaderOffsetForVolume(value);
    } else if (control == kEffectOn) {
        engine.SetReverbEnabled(value >= 0.5f);
    } else if (control == kEffectPreset) {
        // The port carries the preset number as a float, so it is rounded to the nearest whole
        // number: 2.6 selects preset 3.
        SelectPreset(machine.sound.effectsWindow, static_cast<int32_t>(std::lround(value)));
    } else if (control == kEffectReturn) {
        engine.SetReturn(value);
    } else if (control >= kSend1 && control < kSend1 + kInstrumentCount) {
        engine.SetSend(static_cast<uint32_t>(control - kSend1), value);
    } else if (control == kTempo) {
        // While the host's tempo is shown, the port's value must not replace it on the panel.
        if (self.dsp.hostTempo > 0.0f) return;
        panel.tempoBpm = std::clamp(static_cast<double>(value), 40.0, 240.0);
        // Maps the range of 40 to 240 onto 0 to 1: a tempo of 120 gives 80 / 200 = 0.4. The clamp
        // above keeps the result within range, so 300 becomes 240 and the knob stands at 1.0.
        panel.tempoKnob = {(panel.tempoBpm - 40.0) / 200.0, (panel.tempoBpm - 40.0) / 200.0, 0, false};
        InvalidateTempoReadout(self.window);
    } else if (control == kRun) {
        machine.sequencer.transport.running = value >= 0.5f;
    }
    // The mirror's values, rounded as the panel keeps them, are what the DSP has now.
    self.controls = ControlsOf(machine.sound, machine.sequencer);
    self.repaint = true;
}

// Sets the mirror to the panel the DSP describes. Pattern, switches, step, run and host tempo must
// all be present; length, reverb values and pattern view may be missing and then keep the mirror's
// present values. The record in self.dsp is replaced last, so that none of this counts as the
// user's change.
void TakePanel(UiInstance& self, const LV2_Atom_Object* object) {
    const UiUris& uris = self.uris;
    const LV2_Atom* lines = nullptr;
    const LV2_Atom* switches = nullptr;
    const LV2_Atom* step = nullptr;
    const LV2_Atom* running = nullptr;
    const LV2_Atom* tempo = nullptr;
    // Pointers whose key isn't in the object stay null, which is why they start as null; the
    // closing 0 ends the argument list.
    lv2_atom_object_get(object, uris.lines, &lines, uris.switches, &switches, uris.step, &step, uris.running,
                        &running, uris.hostTempo, &tempo, 0);
    // Leaves before anything is written, so an incomplete message doesn't half change the mirror.
    if (lines == nullptr || lines->type != uris.atomVector || switches == nullptr || step == nullptr ||
        running == nullptr || tempo == nullptr) {
        return;
    }
    const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(lines);
    // The atom's size leaves out its own 8-byte header but includes the vector's 8 bytes of body
    // header. Six lines of 4 bytes therefore give (32 - 8) / 4 = 6, the least that is accepted.
    if (vector->body.child_type != uris.atomInt || (vector->atom.size - sizeof(LV2_Atom_Vector_Body)) / sizeof(int32_t) < 6) return;
    const auto* bits = reinterpret_cast<const int32_t*>(vector + 1);
    PanelView told;
    for (std::size_t line = 0; line < told.lines.size(); ++line) told.lines[line] = static_cast<uint32_t>(bits[line]);
    told.switches = static_cast<uint32_t>(reinterpret_cast<const LV2_Atom_Int*>(switches)->body);
    told.step = static_cast<uint32_t>(reinterpret_cast<const LV2_Atom_Int*>(step)->body);
    told.running = reinterpret_cast<const LV2_Atom_Bool*>(running)->body != 0;
    told.hostTempo = reinterpret_cast<const LV2_Atom_Float*>(tempo)->body;
    const LV2_Atom* length = nullptr;
    const LV2_Atom* reverb[4] = {};
    const LV2_Atom* patternView = nullptr;
    lv2_atom_object_get(object, uris.length, &length, uris.roomSize, &reverb[0], uris.damping, &reverb[1], uris.width,
                        &reverb[2], uris.preDelay, &reverb[3], uris.patternView, &patternView, 0);
    // Falls back to the given value when the property is absent or is not a float, so the setters
    // below can run without a check of their own.
    const auto floatOf = [&uris](const LV2_Atom* atom, float otherwise) {
        return atom != nullptr && atom->type == uris.atomFloat ? reinterpret_cast<const LV2_Atom_Float*>(atom)->body : otherwise;
    };
    Machine& machine = self.machine;
    AudioEngine& engine = machine.sound.audioEngine;
    told.length = length != nullptr && length->type == uris.atomInt
                      ? static_cast<uint32_t>(reinterpret_cast<const LV2_Atom_Int*>(length)->body)
                      : static_cast<uint32_t>(machine.sequencer.transport.sequenceLength);
    told.roomSize = floatOf(reverb[0], engine.GetRoomSize());
    told.damping = floatOf(reverb[1], engine.GetDamping());
    told.width = floatOf(reverb[2], engine.GetWidth());
    told.preDelay = floatOf(reverb[3], engine.GetPreDelay());
    told.patternView = patternView != nullptr && patternView->type == uris.atomBool
                           ? reinterpret_cast<const LV2_Atom_Bool*>(patternView)->body != 0
                           : machine.sequencer.transport.patternView;
    // Compared before the assignment, so the whole client is invalidated only when the view really
    // switches.
    if (told.patternView != machine.sequencer.transport.patternView) {
        machine.sequencer.transport.patternView = told.patternView;
        platform::InvalidateWindowClient(self.window);
    }
    engine.SetRoomSize(told.roomSize);
    engine.SetDamping(told.damping);
    engine.SetWidth(told.width);
    engine.SetPreDelay(told.preDelay);
    // A length that cards don't allow leaves the mirror's transport as it is.
    if (IsCardSequenceLength(told.length) && told.length != machine.sequencer.transport.sequenceLength) {
        machine.sequencer.transport.sequenceLength = told.length;
        // Keeps the current step inside the sequence when it gets shorter than the step already
        // reached.
        if (machine.sequencer.transport.currentStep >= told.length) machine.sequencer.transport.currentStep = 0;
        for (int row = 0; row < kLayoutRowCount; ++row) {
            if (IsLengthSwitch(row)) InvalidateElement(self.window, row, 0, false);
        }
    }

    Transport& transport = machine.sequencer.transport;
    for (int line = 0; line < kPatternLines; ++line) {
        for (int s = 0; s < kPatternSteps; ++s) {
            // Bit s of a line's word is step s: a word of 5 turns on steps 0 and 2 and clears the
            // others. Every step is overwritten, so the mirror's pattern becomes exactly the
            // DSP's.
            transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(s)] =
                (told.lines[static_cast<std::size_t>(line)] >> s & 1u) != 0;
        }
    }
    for (int number = 0; number < kInstrumentCount; ++number) {
        const LineControlRows& rows = LineControls(InstrumentLineOf(number));
        // Each instrument is one side of a line, and each side has a switch row of its own. A
        // negative row stands for a side without a switch and is skipped, since it would be no
        // valid bit index.
        const int row = InstrumentSideOf(number) == kSideA ? rows.switchA : rows.switchB;
        if (row >= 0) machine.sequencer.panel.toggleBits.set(static_cast<std::size_t>(row), (told.switches >> number & 1u) != 0);
    }
    transport.running = told.running;
    // Checked against the length just taken over, so a step beyond the sequence is never shown,
    // and an unchanged step isn't shown again with every message.
    if (told.step < transport.sequenceLength && told.step != transport.currentStep) {
        ShowStepPlayed(machine.sequencer, self.window, told.step);
    }
    // Zero or less means the host doesn't lead, and the panel keeps its own tempo. As tempoBpm is
    // set from this same float, an unchanged host tempo compares equal next time and the readout
    // isn't invalidated again.
    if (told.hostTempo > 0.0f && static_cast<double>(told.hostTempo) != machine.sequencer.panel.tempoBpm) {
        machine.sequencer.panel.tempoBpm = told.hostTempo;
        InvalidateTempoReadout(self.window);
    }
    // From here on these values are the baseline for SendChanges.
    self.dsp = told;
    // The run state is also a control port. Without this, SendChanges would take the run change
    // made above for a press by the user and write it back to the port.
    self.controls[kRun] = told.running ? 1.0f : 0.0f;
    // Comes after the pattern, the length and the switches are in place, so it works from the new
    // state.
    PublishStepScore(machine.sequencer);
    self.repaint = true;
}

// A card of the DSP's bank into the mirror's, where the card menu shows it.
void TakeCard(UiInstance& self, const LV2_Atom_Object* object) {
    const LV2_Atom* slot = nullptr;
    const LV2_Atom* text = nullptr;
    lv2_atom_object_get(object, self.uris.slot, &slot, self.uris.text, &text, 0);
    // Both properties must be there with the expected type; otherwise the bank stays as it was.
    if (slot == nullptr || slot->type != self.uris.atomInt || text == nullptr || text->type != self.uris.atomString) return;
    const int32_t s = reinterpret_cast<const LV2_Atom_Int*>(slot)->body;
    // The slot number comes from a message and is used as an array index below, so it is checked
    // at both ends first.
    if (s < 0 || s >= static_cast<int32_t>(kCardSlotCount)) return;
    const auto* bytes = reinterpret_cast<const char*>(text + 1);
    // A string atom's size counts its closing zero, which isn't part of the card: "abc" has size 4
    // and gives 3 characters. The bounded length also stops at the atom's end if no zero is there.
    // Text that doesn't parse leaves the slot's card alone.
    if (std::optional<PunchCard> card = ParseCardFile(std::string_view(bytes, strnlen(bytes, text->size)))) {
        self.machine.cardBank.slots[static_cast<std::size_t>(s)] = *card;
        self.repaint = true;
    }
}

// SAVE in the card menu: the live pattern and the panel into the selected slot, as the
// standalone's SAVE makes the card, kept by the DSP instead of a file.
void SaveSelectedCardToDsp(UiInstance& self) {
    // The card is made in the mirror's own bank first, so the menu can show it without waiting for
    // the DSP, and then sent as card file text, the same form TakeCard reads.
    Machine& machine = self.machine;
    const std::size_t slot = machine.cardBank.selectedCard;
    PunchCard& card = machine.cardBank.slots[slot];
    card.present = true;
    card.grid = machine.sequencer.transport.livePattern;
    card.settings = CaptureCardSettings(machine.sequencer);
    const std::string text = CardFileText(card, slot);
    // The same limit SendObject's buffer is sized by; longer text must not reach it.
    if (text.size() > kCardTextLimit) return;
    SendObject(self, self.uris.card, {{self.uris.slot, static_cast<int32_t>(slot)}}, {}, self.uris.text, text);
    platform::InvalidateWindowRect(self.window, CardMenuLayout(platform::ClientSize(self.window)).panel);
}

// Changes the scale by one step and brings the three sizes in line with it: the headless window's,
// the X11 window's and the host's.
void Zoom(UiInstance& self, double delta) {
    double& scale = self.machine.ui.layoutScale;
    const double next = std::clamp(scale + delta, kMinLayoutScale, kMaxLayoutScale);
    // At either limit the clamp gives back the present scale, and no resize is sent to anyone.
    if (next == scale) return;
    scale = next;
    const platform::PixelRect size = WindowSizeForScale(next);
    const platform::PixelSize client{size.right - size.left, size.bottom - size.top};
    // The size is set before the event is delivered, so whatever handles the event and asks for
    // the client size gets the new one.
    platform::headless::SetClientSize(self.window, client);
    platform::headless::DeliverEvent(self.window, platform::SizeEvent{client});
    platform::x11::ResizePanelWindow(self.x, client);
    // The resize feature is optional in LV2; without it the panel's own window still changes.
    if (self.resize != nullptr) self.resize->ui_resize(self.resize->handle, client.width, client.height);
    self.repaint = true;
}

// A press the plugin's panel keeps to itself: the tempo entry is a dialog of the
// standalone's, and the card menu's SAVE goes to the DSP here instead of a file. (EFFECTS,
// MIDI and TITLE are neither drawn nor taken on this panel: toolWindowsOffered.)
bool KeptFromTheDispatch(UiInstance& self, int32_t x, int32_t y) {
    // Returns true when the press is used up here, and Idle then doesn't deliver it. The order of
    // the tests matters, as the first that applies decides.
    const platform::PixelSize client = platform::ClientSize(self.window);
    if (self.machine.ui.cardMenuOpen) {
        const CardMenuRects menu = CardMenuLayout(client);
        if (RectContains(menu.save, x, y)) {
            SaveSelectedCardToDsp(self);
            return true;
        }
    }
    const TopBarRects bar = TopBarLayout(client.width);
    // Tested before the INFO button itself, so a press on INFO while the page is open closes it
    // instead of opening it again. The press that closes the page does nothing else on the panel
    // beneath.
    if (self.infoShown) {
        self.infoShown = false;
        self.repaint = true;
        return true;
    }
    if (RectContains(bar.info, x, y)) {
        self.infoShown = true;
        self.repaint = true;
        return true;
    }
    // A press on the tempo box is swallowed without any effect; all others go on to the dispatch.
    return RectContains(bar.tempo, x, y);
}

// The panel's picture with the About page over its middle, at most nine tenths of it.
const platform::Image* WithInfo(UiInstance& self, const platform::Image& panel, platform::PixelSize client) {
    // A new canvas each time, so the panel beneath is always the current one. The image returned
    // belongs to it and is valid until the next call.
    self.composed = platform::CreateCanvas(client.width, client.height);
    platform::Canvas* canvas = self.composed.get();
    // Without a canvas the plain panel is still shown; if only the page's canvas fails below, the
    // copy of the panel is returned without the page.
    if (canvas == nullptr) return &panel;
    const double w = client.width;
    const double h = client.height;
    platform::SetCompositing(canvas, platform::Compositing::replace);
    platform::DrawImage(canvas, &panel, {0.0, 0.0, w, h});
    platform::CanvasPtr page = platform::CreateCanvas(kInfoPage.width, kInfoPage.height);
    if (page != nullptr) {
        PaintAbout(page.get(), kInfoPage, AboutTexts());
        // Never enlarged, only shrunk to fit. A client of 1000 by 800 gives factors of about 1.45
        // and 1.53, so the page keeps its size and lies at 190, 165. A client of 620 by 470 gives
        // 0.9, so the page is 558 by 423.
        const double scale = std::min({1.0, 0.9 * w / kInfoPage.width, 0.9 * h / kInfoPage.height});
        const double pw = kInfoPage.width * scale;
        const double ph = kInfoPage.height * scale;
        platform::SetInterpolation(canvas, platform::Interpolation::highQualityBilinear);
        platform::DrawImage(canvas, platform::CanvasImage(page.get()), {(w - pw) / 2.0, (h - ph) / 2.0, pw, ph});
    }
    return platform::CanvasImage(canvas);
}

// The panel's own animations (a card's insertion, a control's glide) run on timers, which
// the host's idle calls fire here when their time has come.
void FireDueTimers(UiInstance& self) {
    // Read once, so both timers are judged by the same moment.
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < kAnimationTimers.size(); ++i) {
        const std::optional<uint32_t> period = platform::headless::TimerPeriod(self.window, kAnimationTimers[i]);
        // The timer isn't set, so its due time is dropped; when it is set again it waits a full
        // period instead of firing at once on an old time.
        if (!period) {
            self.timerDue[i].reset();
            continue;
        }
        // First seen by this call: the period starts now, not at the moment the timer was set, so
        // the first firing waits for a later idle call.
        if (!self.timerDue[i]) self.timerDue[i] = now + std::chrono::milliseconds(*period);
        if (now < *self.timerDue[i]) continue;
        // Counted from now and not from the missed due time, so a late idle call fires once
        // instead of catching up in a burst. With a period of 20, due at 100 and called at 150,
        // the next is due at 170.
        self.timerDue[i] = now + std::chrono::milliseconds(*period);
        platform::headless::FireTimer(self.window, kAnimationTimers[i]);
        self.fired = true;
    }
}

// One round of the UI: take all waiting X11 events, fire due timers, send what changed to the DSP,
// then paint. Sending comes after both sources of change, so one round carries them all.
int Idle(LV2UI_Handle handle) {
    auto& self = *static_cast<UiInstance*>(handle);
    platform::MainWindowEvent event;
    bool exposed = false;
    bool delivered = false;
    while (platform::x11::NextPanelEvent(self.x, event, exposed)) {
        // The zoom is the host's window size here, kept with the session, never in a file of
        // the standalone's; Escape would end the standalone, which the host does here.
        if (const auto* key = std::get_if<platform::KeyDownEvent>(&event)) {
            // No key press reaches the main window's dispatch from here: those without Ctrl are
            // dropped, and those with it can only zoom.
            if (!key->modifiers.ctrl) continue;
            if (key->keyCode == platform::kKeyPlus || key->keyCode == platform::kKeyNumpadPlus) Zoom(self, kZoomStep);
            if (key->keyCode == platform::kKeyMinus || key->keyCode == platform::kKeyNumpadMinus) Zoom(self, -kZoomStep);
            continue;
        }
        if (const auto* wheel = std::get_if<platform::WheelEvent>(&event); wheel != nullptr && wheel->modifiers.ctrl) {
            // Only the wheel's direction counts: each event is one zoom step however large its
            // delta.
            Zoom(self, wheel->delta > 0 ? kZoomStep : -kZoomStep);
            continue;
        }
        if (const auto* press = std::get_if<platform::LeftPressEvent>(&event);
            press != nullptr && KeptFromTheDispatch(self, press->x, press->y)) {
            continue;
        }
        platform::headless::DeliverEvent(self.window, event);
        delivered = true;
    }
    // Cleared just before the timers, so it tells about this round alone.
    self.fired = false;
    FireDueTimers(self);
    if (delivered || self.fired) {
        // Delivered events and timers may leave posted messages behind; handling them first lets
        // their changes go out in the SendChanges below. With neither an event nor a timer, the
        // mirror wasn't touched by the user and there is nothing to send.
        platform::headless::PumpPostedMessages();
        SendChanges(self);
    }
    // Only what was invalidated is painted and copied; an exposure or a change of ours, all.
    const platform::PixelSize client = platform::ClientSize(self.window);
    const platform::PixelRect whole{0, 0, client.width, client.height};
    std::optional<platform::PixelRect> dirty;
    if (exposed || self.repaint || platform::headless::WholeClientInvalidations(self.window) > 0) dirty = whole;
    // Joins the invalidated rectangles into the one that encloses them: 10, 10, 20, 20 and 50, 5,
    // 60, 15 become 10, 5, 60, 20. Once everything is to be painted there is nothing left to add.
    for (const platform::PixelRect& r : platform::headless::InvalidatedRects(self.window)) {
        if (dirty == whole) break;
        dirty = dirty ? platform::PixelRect{std::min(dirty->left, r.left), std::min(dirty->top, r.top),
                                            std::max(dirty->right, r.right), std::max(dirty->bottom, r.bottom)}
                      : r;
    }
    if (dirty) {
        // Cut to the client, as an invalidated rectangle may reach beyond it. One that lies wholly
        // outside comes out empty and isn't presented below.
        const platform::PixelRect rect{std::max(dirty->left, 0), std::max(dirty->top, 0),
                                       std::min(dirty->right, client.width), std::min(dirty->bottom, client.height)};
        const platform::Image* picture = platform::headless::PaintMainWindow(self.window, rect);
        if (picture != nullptr && self.infoShown) picture = WithInfo(self, *picture, client);
        if (picture != nullptr && rect.left < rect.right && rect.top < rect.bottom) {
            // With the About page up, the picture is composed anew and the page may cover more
            // than the dirty part, so all of it is copied.
            platform::x11::PresentPanel(self.x, *picture, self.infoShown ? whole : rect);
        }
        // Only after painting: the records are what the next round reads, and left in place they
        // would have the same parts painted again at every idle call.
        platform::headless::ClearWindowRecords(self.window);
        self.repaint = false;
    }
    // Zero tells the host that the UI is still open; any other value would mean it was closed.
    return 0;
}

// What the host passes on from the DSP: plain floats for the control ports and atoms on the notify
// port. It only changes the mirror and the records; painting waits for the next Idle.
void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    auto& self = *static_cast<UiInstance*>(handle);
    // The control ports lie between kFirstControlPort and kNotifyPort, so the difference is a
    // control number counted from 0.
    if (format == 0 && size == sizeof(float) && port >= kFirstControlPort && port < kNotifyPort) {
        SetMirrorControl(self, static_cast<int>(port - kFirstControlPort), *static_cast<const float*>(buffer));
        return;
    }
    if (format != self.uris.eventTransfer || port != kNotifyPort || size < sizeof(LV2_Atom)) return;
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    // The size in the atom's header is checked against the bytes the host gave, so the object is
    // not read beyond them.
    if (atom->type != self.uris.atomObject || lv2_atom_total_size(atom) > size) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype == self.uris.panel) TakePanel(self, object);
    if (object->body.otype == self.uris.card) TakeCard(self, object);
}

// The pictures every panel draws with: loaded with the first UI, kept for the process.
void LoadPanelPictures() {
    // A function's static is initialised once, even if two UIs open at the same time on different
    // threads; later calls find it done.
    static const bool loaded = [] {
        LoadElementImages();
        LoadCardPictures();
        return true;
    }();
    (void)loaded;
}

// Returns null whenever something needed is missing, which tells the host that no UI was made. The
// X11 and headless windows are made with the same client size, and the DSP is asked for its panel
// only at the very end.
LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (std::strcmp(pluginUri, kPluginUri) != 0) return nullptr;
    const LV2_URID_Map* map = nullptr;
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    // The feature list ends with a null pointer, and the list itself may be null.
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>(features[i]->data);
        if (std::strcmp(features[i]->URI, LV2_UI__parent) == 0) parent = features[i]->data;
        if (std::strcmp(features[i]->URI, LV2_UI__resize) == 0) resize = static_cast<const LV2UI_Resize*>(features[i]->data);
    }
    // Without the URID map no message can be read or written, and without a parent there is no
    // host window to open in. Resize stays optional.
    if (map == nullptr || parent == nullptr) return nullptr;
    // Gives null when memory runs out, so no bad_alloc from this allocation passes through the
    // host's C interface.
    auto* self = new (std::nothrow) UiInstance;
    if (self == nullptr) return nullptr;
    const auto m = [map](const char* uri) { return map->map(map->handle, uri); };
    // Same order as the fields of UiUris, which are filled by position.
    self->uris = {m(LV2_ATOM__Object), m(LV2_ATOM__Int), m(LV2_ATOM__Bool), m(LV2_ATOM__Float), m(LV2_ATOM__Vector),
                  m(LV2_ATOM__eventTransfer), m(kStepKeyUri), m(kInstrumentSwitchUri), m(kPanelWantedUri),
                  m(kPanelUri), m(kLineUri), m(kStepUri), m(kInstrumentUri), m(kOnUri), m(kLinesUri),
                  m(kSwitchesUri), m(kRunningUri), m(kHostTempoUri), m(LV2_ATOM__String), m(kCardUri),
                  m(kSettingsUri), m(kSlotUri), m(kTextUri), m(kLengthUri), m(kRoomSizeUri), m(kDampingUri),
                  m(kWidthUri), m(kPreDelayUri), m(kPatternViewUri)};
    lv2_atom_forge_init(&self->forge, const_cast<LV2_URID_Map*>(map));
    self->write = write;
    self->controller = controller;
    self->resize = resize;
    LoadPanelPictures();
    Machine& machine = self->machine;
    // Set before the main window is made, and with the same scale the window size is taken from,
    // so layout and window agree from the start.
    machine.ui.layoutScale = kOpeningScale;
    machine.ui.toolWindowsOffered = false;
    const platform::PixelRect size = WindowSizeForScale(kOpeningScale);
    self->window = CreateMachineWindow(machine, size);
    const platform::PixelSize client{size.right - size.left, size.bottom - size.top};
    // The parent feature's data is the window id itself carried in a pointer, so it is converted
    // and not dereferenced.
    self->x = platform::x11::OpenPanelWindow(reinterpret_cast<uintptr_t>(parent), client);
    if (self->window == nullptr || self->x == nullptr) {
        platform::x11::ClosePanelWindow(self->x);
        delete self;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(platform::x11::PanelWindowId(self->x)));
    if (resize != nullptr) resize->ui_resize(resize->handle, client.width, client.height);
    // Both start in the start state; the DSP's own panel comes when it answers.
    self->controls = ControlsOf(machine.sound, machine.sequencer);
    // Taking the start state as the DSP's keeps it from being sent as if the user had made it,
    // which could overwrite a session's pattern before the DSP has answered.
    self->dsp = MirrorView(machine, {});
    // An empty object, whose type alone is the request. The answer arrives through PortEvent and
    // is taken in by TakePanel.
    SendObject(*self, self->uris.panelWanted, {});
    return self;
}

void Cleanup(LV2UI_Handle handle) {
    auto* self = static_cast<UiInstance*>(handle);
    // Closed here by hand, as UiInstance holds only a plain pointer to it and deleting the
    // instance wouldn't close it.
    platform::x11::ClosePanelWindow(self->x);
    delete self;  // the machine destroys its main window
}

const LV2UI_Idle_Interface kIdleInterface{Idle};

// The host asks by URI for what the UI offers; null means the extension isn't supported. The idle
// interface is what gets Idle called at all.
const void* ExtensionData(const char* uri) {
    return std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kUiDescriptor{PERCUSSOMATIC_LV2_URI "#ui", Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace
}  // namespace quillmark::plugin

// Hosts count the index up from 0 until they get null, so this offers exactly one UI. The C
// linkage and default visibility let the host find the function by its plain name in the shared
// library.
extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &quillmark::plugin::kUiDescriptor : nullptr;
}
