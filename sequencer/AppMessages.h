#pragma once
// Application messages and timer ids of the main window. Both messages are always posted,
// never sent, so their handlers never re-enter one another.

#include <cstdint>

namespace quillmark {

// MIDI data and MIDI notifications (wParam: notification code or packed short message).
inline constexpr uint32_t WM_APP_MIDI = 0x8000 + 0x5A;  // 32858
// One sequencer step from the step clock thread (both parameters 0).
inline constexpr uint32_t WM_APP_STEP = 0x8000 + 0x5B;  // 32859

inline constexpr uint32_t kPowerOffTimerId = 2;
inline constexpr uint32_t kPowerOffDelayMs = 1000;
inline constexpr uint32_t kCardInsertionTimerId = 3;
inline constexpr uint32_t kCardInsertionPeriodMs = 16;
inline constexpr uint32_t kControlGlideTimerId = 4;
inline constexpr uint32_t kControlGlidePeriodMs = 16;

}  // namespace quillmark
