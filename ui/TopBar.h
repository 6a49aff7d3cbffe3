#pragma once
// The strip of five buttons over the top edge of the panel: INFO, the tempo read-out,
// CARDS, MIDI and EFFECTS. GUI thread only.

#include <string>

#include "platform/Drawing.h"
#include "platform/Window.h"

namespace quillmark {

struct MidiPart;
struct UiPart;

// The tempo the read-out shows: the measured MIDI clock while it rules and has been heard,
// else the machine's own.
double ShownTempoBpm(const MidiPart& midi);
// "BPM 120.0": one decimal, a point whatever the locale.
std::u16string TempoLabel(double bpm);

// The five boxes with their labels, in client pixels of the window's width.
void DrawTopBar(UiPart& ui, platform::Canvas* canvas, platform::WindowHandle window);

}  // namespace quillmark
