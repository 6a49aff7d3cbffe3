#pragma once
// The audio floor's share of one machine: its engine, the Effects controller bound to it
// and the sample-store indexes its instruments got. A machine owns exactly one; nothing
// here is shared between machines.

#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "audio/Instruments.h"

namespace quillmark {

struct SoundPart {
    AudioEngine audioEngine;
    EffectsWindow effectsWindow;  // bound to audioEngine for the part's whole life
    LineSamples LineSampleTable = NoLineSamples();

    SoundPart() { AttachEngine(effectsWindow, &audioEngine); }
    SoundPart(const SoundPart&) = delete;
    SoundPart& operator=(const SoundPart&) = delete;
};

// Decodes the twelve embedded recordings into the part's engine, in line order, A before
// B, and fills its LineSampleTable. Start-up runs it once, after the output is opened.
void LoadInstruments(SoundPart& sound);

}  // namespace quillmark
