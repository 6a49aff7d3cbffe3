/*
 * A repeating window timer polls the engine's output, and the first look that finds it closed or
 * its server gone stops that timer.
 */
#include "app/OutputWatch.h"

#include "app/Machine.h"
#include "platform/MessageBox.h"
#include "sequencer/AppMessages.h"

namespace quillmark {

void StartOutputWatch(Machine& machine, platform::WindowHandle window) {
    if (machine.sound.audioEngine.IsOutputOpen()) platform::SetWindowTimer(window, kOutputWatchTimerId, kOutputWatchPeriodMs);
}

void WatchOutput(Machine& machine, platform::WindowHandle window) {
    AudioEngine& engine = machine.sound.audioEngine;
    if (engine.IsOutputOpen() && engine.OutputHealth() != platform::AudioOutputStatus::serverGone) return;
    platform::KillWindowTimer(window, kOutputWatchTimerId);
    if (!engine.IsOutputOpen()) return;
    engine.CloseOutput();
    engine.RunWithoutDevice();
    platform::ShowMessageBox(window, kOutputGoneText, kOutputGoneCaption, platform::MessageBoxIcon::Warning);
}

}  // namespace quillmark
