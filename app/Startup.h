#pragma once
// The program from its start to the end of its message loop. The windowing system must be
// up (platform::StartWindowing) before it runs.

namespace quillmark {

// Brings every global object into its start state, loads what the machine needs, shows
// the main window and runs the message loop; afterwards releases the pictures. Returns the
// process exit code: 0 after a normal end, 1 when the main window cannot be created.
int RunPercussomatic();

}  // namespace quillmark
