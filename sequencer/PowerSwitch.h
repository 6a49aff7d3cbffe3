#pragma once
// The power switch pw_001: it only switches off. The machine falls silent at the press and
// the program ends one second later, when timer 2 of the main window fires. GUI thread only.

#include "platform/Window.h"

namespace quillmark {

struct SequencerPart;

// The pending flag is the sequencer's powerOffPending.

// Whether a row is the power switch.
bool IsPowerSwitch(int row);

// The press: shows the switch off, stops the transport and the clock, silences the mixer and
// starts the one-second delay. A second press while the delay runs does nothing.
void PressPowerSwitch(SequencerPart& sequencer, platform::WindowHandle window, int row);

// Timer 2 of the main window: ends the delay by destroying the window.
void PowerOffTimerTick(platform::WindowHandle window);

}  // namespace quillmark
