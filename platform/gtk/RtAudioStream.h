#pragma once
// The output through RtAudio 5.2, on PulseAudio or ALSA (JACK has a client of our own, see
// JackAudioStream.h). The same life as platform/AudioOutput.h's stream.

#include <memory>
#include <string>

#include "platform/AudioOutput.h"

namespace quillmark::platform::rtaudio {

struct Stream;
struct StreamDeleter {
    void operator()(Stream* stream) const;  // stops and closes it
};
using StreamPtr = std::unique_ptr<Stream, StreamDeleter>;

// The default output of PulseAudio, else of ALSA: ok and the stream, or the most telling
// failure of the two.
AudioOutputStatus Open(const AudioOutputRequest& request, AudioFillFunction fill, void* context, StreamPtr& opened);
// Starts the fill calls; says in the sound report's one line how it went.
AudioOutputStatus Start(Stream& stream);
uint32_t PeriodFrames(const Stream& stream);
AudioOutputStatus Health(Stream& stream);
// RtAudio's short name of the system: "pulse", "alsa".
const std::string& SystemName(const Stream& stream);

}  // namespace quillmark::platform::rtaudio
