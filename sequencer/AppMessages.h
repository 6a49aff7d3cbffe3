#pragma once
// Application messages and timer ids of the main window. Both messages are always posted,
// never sent, so their handlers never re-enter one another.

#include <chrono>
#include <cstdint>
#include <optional>

namespace quillmark {

// MIDI data and MIDI notifications (wParam: notification code or packed short message).
inline constexpr uint32_t WM_APP_MIDI = 0x8000 + 0x5A;  // 32858

inline constexpr uint32_t kPowerOffTimerId = 2;
inline constexpr uint32_t kPowerOffDelayMs = 1000;
inline constexpr uint32_t kCardInsertionTimerId = 3;
inline constexpr uint32_t kCardInsertionPeriodMs = 16;
inline constexpr uint32_t kControlGlideTimerId = 4;
inline constexpr uint32_t kControlGlidePeriodMs = 16;
// Shows what the audio thread played (sequencer/Playhead.h).
inline constexpr uint32_t kPlayheadTimerId = 5;
inline constexpr uint32_t kPlayheadPeriodMs = 5;
// Looks at the sound output's health (app/OutputWatch.h).
inline constexpr uint32_t kOutputWatchTimerId = 6;
inline constexpr uint32_t kOutputWatchPeriodMs = 500;
// Looks after MIDI out's chosen destination, gone or back (midi/MidiOut.h).
inline constexpr uint32_t kMidiOutWatchTimerId = 7;
inline constexpr uint32_t kMidiOutWatchPeriodMs = 500;

// A MIDI message's lParam carries when it arrived, in nanoseconds of the steady clock; 0 (a
// message from elsewhere) carries none.
using MessageTime = std::chrono::steady_clock::time_point;
uintptr_t EncodeMessageTime(MessageTime time);
std::optional<MessageTime> DecodeMessageTime(uintptr_t parameter);

}  // namespace quillmark
