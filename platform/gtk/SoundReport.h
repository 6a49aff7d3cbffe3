#pragma once
// What the desktop build says about its sound output: alsa-lib's own complaints (a missing
// card, a missing configuration) are kept off the terminal, and the program says in one line
// of its own which output it plays on, or that it plays silently.

#include <cstdint>
#include <string_view>

namespace quillmark::platform::sound {

// Routes alsa-lib's error messages into a handler that drops them. Once per process; any
// thread.
void QuietAlsaMessages();

// The one line on stderr, for a stream that started and for no stream at all.
void ReportOutput(std::string_view system, std::string_view device, uint32_t rate, uint32_t periodFrames);
void ReportSilence(std::string_view why);

}  // namespace quillmark::platform::sound
