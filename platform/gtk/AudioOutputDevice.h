#pragma once
// The desktop build's audio output handle: a stream of whichever backend opened, our own
// JACK client or RtAudio (PulseAudio, ALSA). Exactly one of the two is set.

#include <memory>

#include "platform/AudioOutput.h"
#include "platform/gtk/JackAudioStream.h"
#include "platform/gtk/RtAudioStream.h"

namespace quillmark::platform {

struct AudioOutputDevice {
    std::unique_ptr<jack::Stream> jack;
    rtaudio::StreamPtr rtaudio;
};

// The stream's JACK client, for the MIDI input that rides on it; null when the stream is
// not on JACK (or there is none).
inline jack::Stream* JackStreamOf(AudioOutputHandle device) {
    return device == nullptr ? nullptr : device->jack.get();
}

}  // namespace quillmark::platform
