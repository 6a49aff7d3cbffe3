// The main window's dispatch. It keeps almost no logic of its own: each event goes, in a
// fixed order, to the part of the program that owns it. Sections: paint and size · mouse ·
// keyboard · timers and messages · close.

#include "app/MainWindowEvents.h"

#include <variant>

#include "app/Machine.h"
#include "app/OutputWatch.h"
#include "midi/MidiOut.h"
#include "midi/LinkSync.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "panel/LayoutScale.h"
#include "platform/MainWindow.h"
#include "sequencer/AppMessages.h"
#include "sequencer/ControlGlide.h"
#include "sequencer/Faders.h"
#include "sequencer/Knobs.h"
#include "sequencer/PowerSwitch.h"
#include "sequencer/Playhead.h"
#include "sequencer/StepKeys.h"
#include "sequencer/StepPlayback.h"
#include "sequencer/Switches.h"
#include "sequencer/Toggles.h"
#include "ui/AboutWindow.h"
#include "ui/CardInsertion.h"
#include "ui/CardMenu.h"
#include "ui/EffectsToolWindow.h"
#include "ui/MidiDeviceWindow.h"
#include "ui/OverlayClick.h"
#include "ui/Renderer.h"
#include "ui/TempoDialog.h"

namespace quillmark {

namespace {

using namespace platform;

constexpr char kWindowTitle[] = "Percussomatic";
constexpr double kZoomStep = 0.05;

bool KnobDragged(const Machine& machine) { return machine.sequencer.controlDrag.knobDragRow >= 0; }
bool FaderDragged(const Machine& machine) { return machine.sequencer.controlDrag.faderDragRow >= 0; }

// --- mouse ---

void RoutePress(Machine& machine, WindowHandle window, int32_t x, int32_t y) {
    SequencerPart& sequencer = machine.sequencer;
    if (HandleOverlayClick(machine.ui, window, x, y)) return;
    // While learn is armed the press picks a control and nothing reacts to it.
    if (LearnClick(machine.midi, window, x, y)) return;
    if (KnobGrab(sequencer, window, x, y)) return;
    if (FaderGrab(sequencer, window, x, y)) return;
    if (HandleSwitchClick(sequencer, window, x, y)) return;
    if (HandleToggleClick(sequencer, window, x, y)) return;
    // Nothing took the press: the panel is the handle of the captionless window.
    machine.windowDrag = {true, x, y};
    CaptureMouse(window);
}

void FollowPointer(Machine& machine, WindowHandle window, int32_t x, int32_t y) {
    const WindowDrag& windowDrag = machine.windowDrag;
    if (KnobDragged(machine)) {
        KnobDrag(machine.sequencer, window, y);
    } else if (FaderDragged(machine)) {
        FaderDrag(machine.sequencer, window, x);
    } else if (windowDrag.windowDragActive) {
        // The grabbed point stays under the pointer.
        const PixelRect frame = WindowScreenRect(window);
        MoveWindowTo(window, frame.left - windowDrag.dragGrabX + x, frame.top - windowDrag.dragGrabY + y,
                     frame.right - frame.left, frame.bottom - frame.top);
    }
}

// The release ends whatever the press started.
void EndPress(Machine& machine, WindowHandle window) {
    ReleaseHeldButtons(machine.sequencer.held, window);
    if (KnobDragged(machine)) {
        KnobRelease(machine.sequencer, window);
        ReleaseMouseCapture();
    }
    if (FaderDragged(machine)) {
        FaderRelease(machine.sequencer.controlDrag);
        ReleaseMouseCapture();
    }
    machine.windowDrag.windowDragActive = false;
    ReleaseMouseCapture();
}

bool TurnWheel(Machine& machine, WindowHandle window, const WheelEvent& wheel) {
    if (wheel.modifiers.ctrl) {
        // Only the wheel zoom takes the resting card out of the slot; the keys leave it there.
        EjectSlotCard(machine.ui, window);
        ChangeLayoutScale(machine.ui.layoutScale, window, wheel.delta > 0 ? kZoomStep : -kZoomStep);
        return true;
    }
    return KnobWheel(machine.sequencer, window, wheel.delta, wheel.modifiers.shift ? kWheelShiftFlag : 0u,
                     wheel.screenX, wheel.screenY);
}

// --- keyboard ---

bool PressKey(Machine& machine, WindowHandle window, const KeyDownEvent& key) {
    switch (key.keyCode) {
        case kKeyEscape:
            if (machine.ui.cardMenuOpen) {
                CloseCardMenu(machine.ui, window);
                return true;
            }
            // Ends the program at once, without the power switch's delay.
            DestroyWindowNow(window);
            return true;
        case kKeyNumpadPlus:
        case kKeyPlus:
            if (!key.modifiers.ctrl) return false;
            ChangeLayoutScale(machine.ui.layoutScale, window, kZoomStep);
            return true;
        case kKeyNumpadMinus:
        case kKeyMinus:
            if (!key.modifiers.ctrl) return false;
            ChangeLayoutScale(machine.ui.layoutScale, window, -kZoomStep);
            return true;
        default:
            return false;
    }
}

// --- timers and messages ---

bool Tick(Machine& machine, WindowHandle window, uint32_t timerId) {
    switch (timerId) {
        case kPowerOffTimerId:
            PowerOffTimerTick(window);
            return true;
        case kCardInsertionTimerId:
            CardInsertionTick(machine.ui, window);
            return true;
        case kControlGlideTimerId:
            ControlGlideTick(machine.sequencer, window);
            return true;
        case kPlayheadTimerId:
            ShowTimeline(machine.sequencer, window);
            FollowLinkSession(machine.midi, window);
            ShowJackTransport(machine.midi, window);
            return true;
        case kOutputWatchTimerId:
            WatchOutput(machine, window);
            return true;
        case kMidiOutWatchTimerId:
            WatchMidiOut(machine.midi);
            return true;
        default:
            return false;
    }
}

bool Receive(Machine& machine, WindowHandle window, const AppMessageEvent& message) {
    if (message.message == WM_APP_MIDI) {
        if (IsMidiNotification(message.wParam)) {
            HandleMidiNotification(machine.midi, window, message.wParam, message.lParam);
        } else {
            HandleMidiMessage(machine.midi, window, static_cast<uint32_t>(message.wParam),
                              DecodeMessageTime(static_cast<uintptr_t>(message.lParam)));
        }
        return true;
    }
    return false;
}

// --- close ---

void CloseDown(Machine& machine, WindowHandle window) {
    machine.mainWindow = nullptr;
    // The owned windows go first, while their owner still exists.
    CancelBpmEditDialog(machine.ui);
    DestroyAboutWindow(machine.ui);
    DestroyEffectsWindow(machine.ui);
    DestroyMidiDeviceWindow(machine.ui);
    KillWindowTimer(window, kPowerOffTimerId);
    // The MIDI input's closed notification goes to this window, which is going: it is never
    // handled.
    StopMachine(machine);
    QuitMessageLoop(0);
}

struct Dispatch {
    Machine& machine;
    WindowHandle window;

    bool operator()(const CreateEvent&) const { return true; }
    bool operator()(const PaintEvent& e) const {
        PaintPanel(machine.ui, window, e.rect, e.canvas);
        return true;
    }
    bool operator()(const SizeEvent&) const {
        RebuildStaticBackground(machine.ui, window);
        InvalidateWindowClient(window);
        return true;
    }
    bool operator()(const LeftPressEvent& e) const {
        RoutePress(machine, window, e.x, e.y);
        return true;
    }
    bool operator()(const MouseMoveEvent& e) const {
        FollowPointer(machine, window, e.x, e.y);
        return true;
    }
    bool operator()(const LeftReleaseEvent&) const {
        EndPress(machine, window);
        return true;
    }
    bool operator()(const WheelEvent& e) const { return TurnWheel(machine, window, e); }
    bool operator()(const KeyDownEvent& e) const { return PressKey(machine, window, e); }
    bool operator()(const TimerEvent& e) const { return Tick(machine, window, e.timerId); }
    bool operator()(const AppMessageEvent& e) const { return Receive(machine, window, e); }
    bool operator()(const CloseEvent&) const { return false; }  // the default destroys the window
    bool operator()(const DestroyEvent&) const {
        CloseDown(machine, window);
        return true;
    }
};

}  // namespace

bool HandleMachineWindowEvent(Machine& machine, WindowHandle window, const MainWindowEvent& event) {
    const bool handled = std::visit(Dispatch{machine, window}, event);
    // Whatever the event changed of the pattern or the panel sounds from the next period.
    if (!std::holds_alternative<PaintEvent>(event)) PublishStepScore(machine.sequencer);
    return handled;
}

bool HandleMainWindowEvent(void* machine, WindowHandle window, const MainWindowEvent& event) {
    if (machine == nullptr) return false;
    return HandleMachineWindowEvent(*static_cast<Machine*>(machine), window, event);
}

WindowHandle CreateMachineWindow(Machine& machine, const PixelRect& screenRect) {
    const WindowHandle window = CreateMainWindow(screenRect, kWindowTitle, HandleMainWindowEvent, &machine);
    if (window == nullptr) return nullptr;
    machine.mainWindow = window;
    machine.midi.midiPort.ownerWindow = window;
    return window;
}

}  // namespace quillmark
