// Start-up and the end of the message loop. The order matters: the panel pictures are decoded
// before the window can paint, the first frame is painted before the output opens and the
// instruments are decoded into the engine (which come before the message loop, so nothing can
// play before them), and the output is watched from the moment it plays.

#include "app/Startup.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/Machine.h"
#include "app/OutputWatch.h"
#include "app/TimingReport.h"
#include "audio/Instruments.h"
#include "audio/SoundPart.h"
#include "cards/CardBank.h"
#include "midi/MidiClockSync.h"
#include "midi/InstrumentOutputs.h"
#include "midi/MidiInputChoice.h"
#include "midi/MidiOut.h"
#include "midi/MidiProfiles.h"
#include "panel/AssetDirectory.h"
#include "panel/ElementImages.h"
#include "panel/LayoutScale.h"
#include "platform/MainWindow.h"
#include "platform/Memory.h"
#include "platform/Window.h"
#include "sequencer/PanelState.h"
#include "ui/CardInsertion.h"
#include "ui/Renderer.h"

namespace quillmark {

namespace {

// The sizes desktops ask for, from the title bar's to the switcher's.
constexpr std::array<int, 5> kIconSizes{16, 32, 48, 64, 128};

// Silence detection of the mixer: level, how long it must last, and the youngest voice it
// may end, in milliseconds.
constexpr float kSilenceThreshold = 0.00001f;
constexpr uint32_t kSilenceHoldMs = 100;
constexpr uint32_t kSilenceMinimumAgeMs = 50;

// Centred on the primary monitor at the size the stored scale gives.
platform::PixelRect MainWindowRect(double layoutScale) {
    const platform::PixelRect screen = platform::PrimaryScreenRect();
    const platform::PixelRect size = WindowSizeForScale(layoutScale);
    const int32_t left = screen.left + (screen.right - screen.left - size.right) / 2;
    const int32_t top = screen.top + (screen.bottom - screen.top - size.bottom) / 2;
    return {left, top, left + size.right, top + size.bottom};
}

// With PERCUSSOMATIC_STARTUP_TRACE set, each step of start-up prints when it ended on the
// monotonic clock (seconds), so a measuring script can subtract its own start time.
class StartupTrace {
public:
    StartupTrace() {
        const char* asked = std::getenv("PERCUSSOMATIC_STARTUP_TRACE");
        on_ = asked != nullptr && asked[0] != '\0' && std::strcmp(asked, "0") != 0;
    }
    void Ended(const char* step) const {
        if (!on_) return;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "percussomatic start-up: %s %.6f\n", step, std::chrono::duration<double>(now).count());
    }

private:
    bool on_ = false;
};

}  // namespace

void PrepareSound(SoundPart& sound, const PanelState& panel) {
    AudioEngine& engine = sound.audioEngine;
    // Without an output device the machine runs on, silently, at its tempo.
    if (!engine.OpenOutput()) engine.RunWithoutDevice();

    sound.effectsWindow.currentPreset = 0;
    engine.ApplyReverbPreset(0);
    engine.SetReverbEnabled(false);
    for (uint32_t instrument = 0; instrument < kInstrumentCount; ++instrument) engine.SetSend(instrument, 0.0f);
    SyncFromEngine(sound.effectsWindow);

    engine.SetAutoStop(true, kSilenceThreshold, kSilenceHoldMs, kSilenceMinimumAgeMs);
    LoadInstruments(sound);
    engine.SetMasterVolume(MasterGainForKnob(panel.volumeKnob.value));
}

int RunMachine(Machine& machine) {
    const StartupTrace trace;
    trace.Ended("entered");
    std::vector<platform::IconPtr> icons;
    for (const int size : kIconSizes) icons.push_back(MakeAppIcon(size, size));
    trace.Ended("icons");

    // A fresh machine is in its start state: nothing sounds until the user raises a fader
    // and switches an instrument on, or a card brings settings.
    machine.ui.layoutScale = LoadLayoutScale();
    LoadElementImages();
    trace.Ended("panel-pictures");
    LoadCardBank(machine.cardBank);
    machine.cardBank.selectedCard = 0;
    trace.Ended("cards");

    const platform::WindowHandle window = CreateMachineWindow(machine, MainWindowRect(machine.ui.layoutScale));
    if (window == nullptr) return 1;
    trace.Ended("window");

    std::vector<const platform::Icon*> iconList;
    for (const platform::IconPtr& icon : icons) iconList.push_back(icon.get());
    platform::SetWindowIcons(window, iconList);

    UpdateSyncDisplay(machine.midi);

    platform::ShowMainWindow(window);
    trace.Ended("shown");
    platform::PaintWindowNow(window);
    trace.Ended("painted");

    // The first frame needs neither the sound nor the card pictures (no card is in the slot
    // yet), and nothing asks for them before the message loop runs.
    LoadCardPictures();
    trace.Ended("card-pictures");
    PrepareSound(machine.sound, machine.sequencer.panel);
    StartOutputWatch(machine, window);
    trace.Ended("sound");
    // Everything embedded is decoded now; the decodes' scratch goes back too.
    ReleaseEmbeddedFilePages();
    platform::ReturnFreedMemory();
    trace.Ended("memory-returned");

    // Only now: its messages are handled whenever the loop runs, and the first paint ran it.
    RestoreLastMidiDevice(machine.midi);
    RestoreSyncSettings(machine.midi, window);
    RestoreMidiOut(machine.midi);
    RestoreInstrumentOutputs(machine.midi);

    // After the window shows, so a port that cannot be found is reported over it.
    ApplyMidiChoiceFromEnvironment(machine.midi, window);

    platform::RunMessageLoop();
    ReportTimingIfAsked(machine);

    // The pictures go before the drawing platform does; the machine follows.
    ReleaseStaticBackground(machine.ui);
    ReleaseElementImages();
    ReleaseCardPictures();
    icons.clear();
    return 0;
}

int RunPercussomatic() {
    // On the heap: the engine's voices and accumulators are large.
    const auto machine = std::make_unique<Machine>();
    return RunMachine(*machine);
}

}  // namespace quillmark
