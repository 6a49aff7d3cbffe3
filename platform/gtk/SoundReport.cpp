#include "platform/gtk/SoundReport.h"

#include <alsa/asoundlib.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace quillmark::platform::sound {

namespace {

// alsa-lib calls this for every error it would print; probing for cards that a machine does
// not have is not news to the user, and what matters is said by ReportOutput/ReportSilence.
void DropAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                     const char* /*format*/, ...) {}

void SayLine(const std::string& text) {
    const std::string line = "percussomatic: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

void QuietAlsaMessages() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&DropAlsaMessage); });
}

void ReportOutput(std::string_view system, std::string_view device, uint32_t rate, uint32_t periodFrames) {
    std::string text = "sound out through " + std::string(system);
    if (!device.empty()) text += " (" + std::string(device) + ")";
    text += ", " + std::to_string(rate) + " Hz, " + std::to_string(periodFrames) + " frames a period";
    SayLine(text);
}

void ReportSilence(std::string_view why) { SayLine(std::string(why) + "; running silently"); }

}  // namespace quillmark::platform::sound
