// Audio output on RtAudio 5.2. RtAudio reports failures by throwing RtAudioError (or, once a
// stream is open, through its error callback); both stop here and come back as statuses.
//
// The sound systems are tried in RtAudio's own order (JACK, then PulseAudio, then ALSA); the
// first that offers an output and accepts the format carries the stream. Under JACK the
// server decides the period and RtAudio connects our two ports to the server's playback
// ports when the stream starts. When a JACK server goes away RtAudio closes the stream on a
// thread of its own; the fill calls simply stop and the program plays on in silence.
#include <RtAudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/gtk/SoundReport.h"

namespace quillmark::platform {

struct AudioOutputDevice {
    std::unique_ptr<RtAudio> audio;
    AudioFillFunction fill = nullptr;
    void* context = nullptr;
    uint32_t periodFrames = 0;
    uint32_t sampleRate = 0;
    std::string systemName;   // RtAudio's short name: "jack", "pulse", "alsa"
    std::string displayName;  // and the one its users know: "JACK", "PulseAudio", "ALSA"
    std::string deviceName;
    bool started = false;
    std::atomic<bool> failed{false};  // RtAudio reported a stream error after opening
};

namespace {

// RtAudio's error callback carries no user data, and several streams may be open. An error
// belongs to the stream whose call raised it: our own calls name their stream around the
// call, and each stream's audio thread names its own at every pull.
thread_local AudioOutputDevice* reportingStream = nullptr;

struct Reporting {
    explicit Reporting(AudioOutputDevice* device) : previous(reportingStream) { reportingStream = device; }
    ~Reporting() { reportingStream = previous; }
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;
    AudioOutputDevice* previous;
};

// The open streams, for an error from a thread that named none: with one stream open it is
// that one's; with several, none can be told and the health check's own test remains.
struct OpenStreams {
    std::mutex mutex;
    std::vector<AudioOutputDevice*> devices;
};

OpenStreams& Streams() {
    static OpenStreams streams;
    return streams;
}

void OnStreamError(RtAudioError::Type type, const std::string& /*text*/) {
    // Warnings are passed here instead of being printed; only real errors count.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
    if (AudioOutputDevice* device = reportingStream) {
        device->failed.store(true);
        return;
    }
    OpenStreams& streams = Streams();
    const std::lock_guard lock(streams.mutex);
    if (streams.devices.size() == 1) streams.devices.front()->failed.store(true);
}

int OnStreamPull(void* out, void* /*in*/, unsigned int frames, double /*time*/,
                 RtAudioStreamStatus /*status*/, void* user) {
    const auto calledAt = std::chrono::steady_clock::now();
    auto* device = static_cast<AudioOutputDevice*>(user);
    reportingStream = device;  // this thread is the stream's own
    device->fill(device->context, static_cast<int16_t*>(out), frames, calledAt, {});
    return 0;
}

bool OffersFormat(const RtAudio::DeviceInfo& info, uint32_t sampleRate) {
    if (!info.probed) return true;  // not probed: let the open decide
    const bool rate = std::find(info.sampleRates.begin(), info.sampleRates.end(), sampleRate) !=
                      info.sampleRates.end();
    return rate && info.outputChannels >= kAudioOutputChannels;
}

// The sound system as its users know it by name.
std::string DisplayName(RtAudio::Api api) {
    switch (api) {
        case RtAudio::UNIX_JACK: return "JACK";
        case RtAudio::LINUX_PULSE: return "PulseAudio";
        case RtAudio::LINUX_ALSA: return "ALSA";
        default: return RtAudio::getApiDisplayName(api);
    }
}

// Opens the default output of one sound system into device.audio.
AudioOutputStatus OpenOnSystem(RtAudio::Api api, const AudioOutputRequest& request,
                               AudioOutputDevice& device) {
    device.audio = std::make_unique<RtAudio>(api);
    RtAudio& audio = *device.audio;
    audio.showWarnings(false);
    if (audio.getDeviceCount() == 0) return AudioOutputStatus::noDevice;

    const unsigned int id = audio.getDefaultOutputDevice();
    const RtAudio::DeviceInfo info = audio.getDeviceInfo(id);
    if (!OffersFormat(info, request.sampleRate)) return AudioOutputStatus::formatRefused;

    RtAudio::StreamParameters output;
    output.deviceId = id;
    output.nChannels = kAudioOutputChannels;
    output.firstChannel = 0;
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_ALSA_USE_DEFAULT;  // ALSA's "default" is what the desktop routes
    options.numberOfBuffers = request.bufferCount;
    options.streamName = std::string(request.clientName);
    unsigned int frames = request.periodFrames;
    try {
        audio.openStream(&output, nullptr, RTAUDIO_SINT16, request.sampleRate, &frames,
                         &OnStreamPull, &device, &options, &OnStreamError);
    } catch (...) {
        // A server that vanished meanwhile has no devices left; anything else refused us.
        return audio.getDeviceCount() == 0 ? AudioOutputStatus::serverGone
                                           : AudioOutputStatus::formatRefused;
    }
    if (!audio.isStreamOpen()) return AudioOutputStatus::formatRefused;
    device.periodFrames = frames;
    device.sampleRate = request.sampleRate;
    device.systemName = RtAudio::getApiName(api);
    device.displayName = DisplayName(api);
    device.deviceName = info.name;
    return AudioOutputStatus::ok;
}

// A refusal says more than "nothing there": keep the most telling failure.
AudioOutputStatus Worse(AudioOutputStatus a, AudioOutputStatus b) {
    return a == AudioOutputStatus::noDevice ? b : a;
}

const char* SilenceReason(AudioOutputStatus failure) {
    switch (failure) {
        case AudioOutputStatus::formatRefused: return "no sound output takes 48 kHz 16-bit stereo";
        case AudioOutputStatus::serverGone: return "the sound server went away while the output was opened";
        default: return "no sound output found (no JACK or PulseAudio server, no sound card)";
    }
}

}  // namespace

AudioOutputOpened OpenAudioOutput(const AudioOutputRequest& request, AudioFillFunction fill,
                                  void* context) {
    if (fill == nullptr) return {};
    sound::QuietAlsaMessages();
    std::vector<RtAudio::Api> apis;
    try {
        RtAudio::getCompiledApi(apis);
    } catch (...) {
        sound::ReportSilence(SilenceReason(AudioOutputStatus::noDevice));
        return {};
    }
    AudioOutputStatus failure = AudioOutputStatus::noDevice;
    for (const RtAudio::Api api : apis) {
        auto device = std::make_unique<AudioOutputDevice>();
        device->fill = fill;
        device->context = context;
        AudioOutputStatus status = AudioOutputStatus::noDevice;
        try {
            const Reporting reporting(device.get());
            status = OpenOnSystem(api, request, *device);
        } catch (...) {
            status = AudioOutputStatus::noDevice;
        }
        if (status == AudioOutputStatus::ok) {
            {
                OpenStreams& streams = Streams();
                const std::lock_guard lock(streams.mutex);
                streams.devices.push_back(device.get());
            }
            const uint32_t period = device->periodFrames;
            return {AudioOutputStatus::ok, device.release(), period};
        }
        failure = Worse(failure, status);
    }
    sound::ReportSilence(SilenceReason(failure));
    return {failure, nullptr, 0};
}

AudioOutputStatus StartAudioOutput(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    const Reporting reporting(device);
    bool running = false;
    try {
        device->audio->startStream();
        // With an error callback installed RtAudio reports a failed start there, not by throwing.
        running = !device->failed.load() && device->audio->isStreamRunning();
    } catch (...) {
    }
    if (!running) {
        sound::ReportSilence("the sound output through " + device->displayName + " would not start");
        return AudioOutputStatus::serverGone;
    }
    device->started = true;
    sound::ReportOutput(device->displayName, device->deviceName, device->sampleRate, device->periodFrames);
    return AudioOutputStatus::ok;
}

void CloseAudioOutput(AudioOutputHandle device) {
    if (device == nullptr) return;
    {
        const Reporting reporting(device);
        RtAudio& audio = *device->audio;
        // Abort, not stop: stopping waits for the server to drain, and a dead server never
        // does. A stopped stream also keeps RtAudio from closing it on its own thread meanwhile.
        try {
            if (audio.isStreamRunning()) audio.abortStream();
        } catch (...) {
        }
        try {
            if (audio.isStreamOpen()) audio.closeStream();
        } catch (...) {
        }
    }
    {
        OpenStreams& streams = Streams();
        const std::lock_guard lock(streams.mutex);
        std::erase(streams.devices, device);
    }
    delete device;
}

uint32_t AudioOutputPeriodFrames(AudioOutputHandle device) {
    return device == nullptr ? 0 : device->periodFrames;
}

AudioOutputStatus AudioOutputHealth(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    if (device->failed.load()) return AudioOutputStatus::serverGone;
    if (device->started && !device->audio->isStreamRunning()) return AudioOutputStatus::serverGone;
    return AudioOutputStatus::ok;
}

std::string_view AudioOutputSystemName(AudioOutputHandle device) {
    return device == nullptr ? std::string_view{} : std::string_view{device->systemName};
}

}  // namespace quillmark::platform
