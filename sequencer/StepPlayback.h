#pragma once
// The live pattern and the transport as the panel shows them, and the redraws of what a step
// changes. Which step plays is the engine's timeline's (sequencer/Playhead.h). GUI thread only.

#include <array>
#include <cstdint>

#include "audio/StepTimeline.h"
#include "platform/Window.h"

namespace quillmark {

inline constexpr int kPatternLines = 6;
inline constexpr int kPatternSteps = 16;
using Pattern = std::array<std::array<bool, kPatternSteps>, kPatternLines>;  // [line][step]

// Made in the start state: empty pattern, step 0, 16 steps, stopped, pattern view off,
// internal clock, beat lamp not drawn yet.
struct Transport {
    // The holes being played.
    Pattern livePattern{};
    // The step last played; always below sequenceLength.
    uint64_t currentStep = 0;
    // 5, 6, 9, 10, 12, 15 or 16: every writer keeps it to the length switches' values.
    uint64_t sequenceLength = kPatternSteps;
    bool running = false;
    // Every punched key lit and nothing sounding; whoever sets it mutes the mixer, whoever
    // clears it unmutes it.
    bool patternView = false;
    // What the steps follow: the panel's tempo, the MIDI clock, a Link session's beats
    // (midi/LinkSync.h) or the sound server's shared transport (JACK's).
    StepSource source = StepSource::internalTempo;
    // The beat lamp state last drawn, and whether one was drawn at all.
    bool beatLampLit = false;
    bool beatLampKnown = false;
};

// Repaints the beat lamp when its lit state has changed since it was last drawn.
void UpdateBeatLamp(Transport& transport, platform::WindowHandle window);

// Deferred repaints of the punched step keys of one column, one line, or all; unpunched
// keys look the same in every state and are left alone.
void RedrawStepColumn(const Transport& transport, platform::WindowHandle window, uint64_t step);
void RedrawLineKeys(const Transport& transport, platform::WindowHandle window, int line);
void RedrawPunchedKeys(const Transport& transport, platform::WindowHandle window);

}  // namespace quillmark
