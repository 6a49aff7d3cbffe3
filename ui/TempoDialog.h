#pragma once
// The modal dialog in which the user types a tempo. It only answers the number; applying it
// is the caller's business. GUI thread only.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Window.h"

namespace quillmark {

struct UiPart;

inline constexpr int32_t kBpmEditId = 3101;
inline constexpr int32_t kBpmOkId = 3102;
inline constexpr int32_t kBpmCancelId = 3103;

inline constexpr double kLowestTypedBpm = 40.0;
inline constexpr double kHighestTypedBpm = 240.0;

// Runs the dialog over the owner, which takes no input meanwhile while steps, timers and
// sound go on. The tempo the user confirmed; none when cancelled, closed or the dialog could
// not be made.
std::optional<double> ShowBpmEditDialog(UiPart& ui, platform::WindowHandle owner, double currentBpm);

// Ends the UI's dialog if one is running, as if cancelled (the end of the program).
void CancelBpmEditDialog(UiPart& ui);

// The tempo an entry stands for: a whole number from 40 to 240 written without leading
// zeros, blanks around it allowed; none for anything else.
std::optional<double> ParseBpmEntry(std::u16string_view text);

}  // namespace quillmark
