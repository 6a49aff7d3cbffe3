#include "app/Machine.h"

#include "midi/MidiOut.h"
#include "midi/MidiPart.h"
#include "midi/MidiPort.h"

namespace quillmark {

void StopMachine(Machine& machine) {
    CloseMidiInput(machine.midi);
    // However the machine ends, the Stop of a run it leads and its last note-offs leave
    // before the ports close.
    FinishMidiOut(machine.midi);
    machine.sound.audioEngine.CloseOutput();
}

Machine::~Machine() {
    // A window left open would hand its events to a machine that is gone; its destroy event
    // closes down what it showed, in the window's own order.
    if (mainWindow != nullptr && platform::WindowExists(mainWindow)) platform::DestroyWindowNow(mainWindow);
    StopMachine(*this);
}

}  // namespace quillmark
