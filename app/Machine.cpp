#include "app/Machine.h"

#include "midi/MidiPart.h"
#include "midi/MidiPort.h"

namespace quillmark {

void StopMachine(Machine& machine) {
    CloseMidiInput(machine.midi);
    // The notes still sounding get their note-offs while the port takes them.
    machine.midi.midiSender.Close();
    machine.sound.audioEngine.CloseOutput();
}

Machine::~Machine() {
    // A window left open would hand its events to a machine that is gone; its destroy event
    // closes down what it showed, in the window's own order.
    if (mainWindow != nullptr && platform::WindowExists(mainWindow)) platform::DestroyWindowNow(mainWindow);
    StopMachine(*this);
}

}  // namespace quillmark
