// The main window's dispatch. It keeps almost no logic of its own: each event goes, in a
// fixed order, to the part of the program that owns it. Sections: paint and size · mouse ·
// keyboard · timers and messages · close.

#include "app/MainWindowEvents.h"

#include <variant>

#include "audio/AudioEngine.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "panel/LayoutScale.h"
#include "sequencer/AppMessages.h"
#include "sequencer/ControlDrag.h"
#include "sequencer/ControlGlide.h"
#include "sequencer/Faders.h"
#include "sequencer/Knobs.h"
#include "sequencer/PowerSwitch.h"
#include "sequencer/StepClock.h"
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

WindowDrag windowDrag;
platform::WindowHandle mainWindow = nullptr;

void ResetMainWindowState() {
    windowDrag = {};
    mainWindow = nullptr;
}

namespace {

using namespace platform;

constexpr double kZoomStep = 0.05;

bool KnobDragged() { return controlDrag.knobDragRow >= 0; }
bool FaderDragged() { return controlDrag.faderDragRow >= 0; }

// --- mouse ---

void RoutePress(WindowHandle window, int32_t x, int32_t y) {
    if (HandleOverlayClick(window, x, y)) return;
    // While learn is armed the press picks a control and nothing reacts to it.
    if (LearnClick(window, x, y)) return;
    if (KnobGrab(window, x, y)) return;
    if (FaderGrab(window, x, y)) return;
    if (HandleSwitchClick(window, x, y)) return;
    if (HandleToggleClick(window, x, y)) return;
    // Nothing took the press: the panel is the handle of the captionless window.
    windowDrag = {true, x, y};
    CaptureMouse(window);
}

void FollowPointer(WindowHandle window, int32_t x, int32_t y) {
    if (KnobDragged()) {
        KnobDrag(window, y);
    } else if (FaderDragged()) {
        FaderDrag(window, x);
    } else if (windowDrag.windowDragActive) {
        // The grabbed point stays under the pointer.
        const PixelRect frame = WindowScreenRect(window);
        MoveWindowTo(window, frame.left - windowDrag.dragGrabX + x, frame.top - windowDrag.dragGrabY + y,
                     frame.right - frame.left, frame.bottom - frame.top);
    }
}

// The release ends whatever the press started.
void EndPress(WindowHandle window) {
    ReleaseHeldButtons(window);
    if (KnobDragged()) {
        KnobRelease(window);
        ReleaseMouseCapture();
    }
    if (FaderDragged()) {
        FaderRelease();
        ReleaseMouseCapture();
    }
    windowDrag.windowDragActive = false;
    ReleaseMouseCapture();
}

bool TurnWheel(WindowHandle window, const WheelEvent& wheel) {
    if (wheel.modifiers.ctrl) {
        // Only the wheel zoom takes the resting card out of the slot; the keys leave it there.
        EjectSlotCard(window);
        ChangeLayoutScale(window, wheel.delta > 0 ? kZoomStep : -kZoomStep);
        return true;
    }
    return KnobWheel(window, wheel.delta, wheel.modifiers.shift ? kWheelShiftFlag : 0u, wheel.screenX,
                     wheel.screenY);
}

// --- keyboard ---

bool PressKey(WindowHandle window, const KeyDownEvent& key) {
    switch (key.keyCode) {
        case kKeyEscape:
            if (cardMenuOpen) {
                CloseCardMenu(window);
                return true;
            }
            // Ends the program at once, without the power switch's delay.
            DestroyWindowNow(window);
            return true;
        case kKeyNumpadPlus:
        case kKeyPlus:
            if (!key.modifiers.ctrl) return false;
            ChangeLayoutScale(window, kZoomStep);
            return true;
        case kKeyNumpadMinus:
        case kKeyMinus:
            if (!key.modifiers.ctrl) return false;
            ChangeLayoutScale(window, -kZoomStep);
            return true;
        default:
            return false;
    }
}

// --- timers and messages ---

bool Tick(WindowHandle window, uint32_t timerId) {
    switch (timerId) {
        case kPowerOffTimerId:
            PowerOffTimerTick(window);
            return true;
        case kCardInsertionTimerId:
            CardInsertionTick(window);
            return true;
        case kControlGlideTimerId:
            ControlGlideTick(window);
            return true;
        default:
            return false;
    }
}

bool Receive(WindowHandle window, const AppMessageEvent& message) {
    if (message.message == WM_APP_STEP) {
        AdvanceStep(window, DecodeStepDue(message.wParam));  // ignored once the transport has stopped
        return true;
    }
    if (message.message == WM_APP_MIDI) {
        if (IsMidiNotification(message.wParam)) {
            HandleMidiNotification(window, message.wParam, message.lParam);
        } else {
            HandleMidiMessage(window, static_cast<uint32_t>(message.wParam),
                              DecodeStepDue(static_cast<uintptr_t>(message.lParam)));
        }
        return true;
    }
    return false;
}

// --- close ---

void CloseDown(WindowHandle window) {
    mainWindow = nullptr;
    // The owned windows go first, while their owner still exists.
    CancelBpmEditDialog();
    DestroyAboutWindow();
    DestroyEffectsWindow();
    DestroyMidiDeviceWindow();
    StopStepClock();
    KillWindowTimer(window, kPowerOffTimerId);
    // Its closed notification goes to this window, which is going: it is never handled.
    CloseMidiInput(midiPort);
    QuitStepClock();
    audioEngine.CloseOutput();
    QuitMessageLoop(0);
}

struct Dispatch {
    WindowHandle window;

    bool operator()(const CreateEvent&) const { return true; }
    bool operator()(const PaintEvent& e) const {
        PaintPanel(window, e.rect, e.canvas);
        return true;
    }
    bool operator()(const SizeEvent&) const {
        RebuildStaticBackground(window);
        InvalidateWindowClient(window);
        return true;
    }
    bool operator()(const LeftPressEvent& e) const {
        RoutePress(window, e.x, e.y);
        return true;
    }
    bool operator()(const MouseMoveEvent& e) const {
        FollowPointer(window, e.x, e.y);
        return true;
    }
    bool operator()(const LeftReleaseEvent&) const {
        EndPress(window);
        return true;
    }
    bool operator()(const WheelEvent& e) const { return TurnWheel(window, e); }
    bool operator()(const KeyDownEvent& e) const { return PressKey(window, e); }
    bool operator()(const TimerEvent& e) const { return Tick(window, e.timerId); }
    bool operator()(const AppMessageEvent& e) const { return Receive(window, e); }
    bool operator()(const CloseEvent&) const { return false; }  // the default destroys the window
    bool operator()(const DestroyEvent&) const {
        CloseDown(window);
        return true;
    }
};

}  // namespace

bool HandleMainWindowEvent(WindowHandle window, const MainWindowEvent& event) {
    return std::visit(Dispatch{window}, event);
}

}  // namespace quillmark
