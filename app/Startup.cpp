// Start-up and the end of the message loop. The order matters: the pictures are decoded
// before the window can paint, the output is open before the instruments are decoded into
// the engine, and the window is handed to the clock before it can start.

#include "app/Startup.h"

#include <array>
#include <vector>

#include "app/MainWindowEvents.h"
#include "app/TimingReport.h"
#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"
#include "cards/CardBank.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiInputChoice.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "midi/MidiProfiles.h"
#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutScale.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "sequencer/ControlDrag.h"
#include "sequencer/HeldButtons.h"
#include "sequencer/PanelState.h"
#include "sequencer/PowerSwitch.h"
#include "sequencer/StepClock.h"
#include "sequencer/StepKeys.h"
#include "sequencer/StepPlayback.h"
#include "ui/CardInsertion.h"
#include "ui/CardMenu.h"
#include "ui/Renderer.h"

namespace quillmark {

namespace {

constexpr char kWindowTitle[] = "Percussomatic";
// The sizes desktops ask for, from the title bar's to the switcher's.
constexpr std::array<int, 5> kIconSizes{16, 32, 48, 64, 128};

// Silence detection of the mixer: level, how long it must last, and the youngest voice it
// may end, in milliseconds.
constexpr float kSilenceThreshold = 0.00001f;
constexpr uint32_t kSilenceHoldMs = 100;
constexpr uint32_t kSilenceMinimumAgeMs = 50;

// Panel, sequencer and card state; nothing sounds until the user raises a fader and
// switches an instrument on, or a card brings settings.
void ResetMachineState() {
    ResetPanelState();  // power switch on, everything else off
    ResetSequencerState();
    ResetHeldButtons();
    powerOffPending = false;
    ResetControlDrag();
    ResetMainWindowState();
    SetSlotCardEjector(&EjectSlotCard);
    cardMenuOpen = false;
    ResetCardInsertion();
    audioEngine.SetMuted(false);
    ResetMidiPort(midiPort);
    ResetMidiClockSync();
    ResetMidiLearn();
    ResetMidiProfiles();
}

void PrepareSound() {
    // Without an output device the machine runs on, silently.
    audioEngine.OpenOutput();

    AttachEngine(effectsWindow, &audioEngine);
    effectsWindow.currentPreset = 0;
    audioEngine.ApplyReverbPreset(0);
    audioEngine.SetReverbEnabled(false);
    for (uint32_t instrument = 0; instrument < kInstrumentCount; ++instrument) audioEngine.SetSend(instrument, 0.0f);
    SyncFromEngine(effectsWindow);

    audioEngine.SetAutoStop(true, kSilenceThreshold, kSilenceHoldMs, kSilenceMinimumAgeMs);
    LoadInstruments();
    audioEngine.SetMasterVolume(MasterGainForKnob(volumeKnob.value));
}

// Centred on the primary monitor at the size the stored scale gives.
platform::PixelRect MainWindowRect() {
    const platform::PixelRect screen = platform::PrimaryScreenRect();
    const platform::PixelRect size = WindowSizeForScale();
    const int32_t left = screen.left + (screen.right - screen.left - size.right) / 2;
    const int32_t top = screen.top + (screen.bottom - screen.top - size.bottom) / 2;
    return {left, top, left + size.right, top + size.bottom};
}

}  // namespace

int RunPercussomatic() {
    std::vector<platform::IconPtr> icons;
    for (const int size : kIconSizes) icons.push_back(MakeAppIcon(size, size));

    LoadLayoutScale();
    ResetMachineState();
    LoadElementImages();
    LoadCardPictures();
    LoadCardBank(cardBank);
    cardBank.selectedCard = 0;
    PrepareSound();

    const platform::WindowHandle window =
        platform::CreateMainWindow(MainWindowRect(), kWindowTitle, HandleMainWindowEvent);
    if (window == nullptr) return 1;

    std::vector<const platform::Icon*> iconList;
    for (const platform::IconPtr& icon : icons) iconList.push_back(icon.get());
    platform::SetWindowIcons(window, iconList);

    mainWindow = window;
    SetStepClockWindow(window);
    midiPort.ownerWindow = window;
    UpdateSyncDisplay();
    RestoreLastMidiDevice();

    platform::ShowMainWindow(window);
    platform::PaintWindowNow(window);
    // After the window shows, so a port that cannot be found is reported over it.
    ApplyMidiChoiceFromEnvironment(window);

    platform::RunMessageLoop();
    ReportTimingIfAsked();

    // The pictures go before the drawing platform does; the global objects follow at exit.
    ReleaseStaticBackground();
    ReleaseElementImages();
    ReleaseCardPictures();
    icons.clear();
    return 0;
}

}  // namespace quillmark
