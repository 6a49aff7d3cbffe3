#pragma once
// The live pattern and the transport, and the one step operation both step sources (the
// step clock thread's messages and the MIDI clock) end in. GUI thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/Window.h"

namespace quillmark {

using StepDueTime = std::chrono::steady_clock::time_point;

inline constexpr int kPatternLines = 6;
inline constexpr int kPatternSteps = 16;
using Pattern = std::array<std::array<bool, kPatternSteps>, kPatternLines>;  // [line][step]

// The holes being played.
extern Pattern livePattern;
// The step last played; always below sequenceLength.
extern uint64_t currentStep;
// 5, 6, 9, 10, 12, 15 or 16: every writer keeps it to the length switches' values.
extern uint64_t sequenceLength;
extern bool running;
// Every punched key lit and nothing sounding; whoever sets it mutes the mixer, whoever
// clears it unmutes it.
extern bool patternView;
// Steps follow the MIDI clock instead of the step clock thread.
extern bool midiClockSync;
// The beat lamp state last drawn, and whether one was drawn at all.
extern bool beatLampLit;
extern bool beatLampKnown;

// Start state: empty pattern, step 0, 16 steps, stopped, pattern view off, internal clock,
// beat lamp not drawn yet. The mixer is not touched.
void ResetSequencerState();

// One step: move the counter on (wrapping at the length), sound the new step, then bring
// the lamps in line and paint. Does nothing while the transport is stopped. With a due
// time the step sounds on the output frame of that time (shifted by the engine's constant
// latency), without one from the next block.
void AdvanceStep(platform::WindowHandle window, std::optional<StepDueTime> due = std::nullopt);
// Sounds the instruments of one step, without moving the counter or drawing.
void TriggerStep(uint64_t step, std::optional<StepDueTime> due = std::nullopt);
// Repaints the beat lamp when its lit state has changed since it was last drawn.
void UpdateBeatLamp(platform::WindowHandle window);

// Deferred repaints of the punched step keys of one column, one line, or all; unpunched
// keys look the same in every state and are left alone.
void RedrawStepColumn(platform::WindowHandle window, uint64_t step);
void RedrawLineKeys(platform::WindowHandle window, int line);
void RedrawPunchedKeys(platform::WindowHandle window);

}  // namespace quillmark
