#pragma once
// The program from its start to the end of its message loop. The windowing system must be
// up (platform::StartWindowing) before it runs.

namespace quillmark {

struct Machine;
struct PanelState;
struct SoundPart;

// Makes the program's one machine, runs it (RunMachine) and destroys it at the end.
// Returns the process exit code: 0 after a normal end, 1 when the main window cannot be
// created.
int RunPercussomatic();

// Loads what the machine needs, shows its main window and runs the message loop;
// afterwards releases the pictures. The same exit code.
int RunMachine(Machine& machine);

// What start-up does to a fresh machine's sound before anything plays: the output opened
// (none leaves it silent), reverb preset 0 and off, every send 0, silence detection on,
// the instruments loaded, the master volume from its knob.
void PrepareSound(SoundPart& sound, const PanelState& panel);

}  // namespace quillmark
