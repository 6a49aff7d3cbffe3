// Audio output on RtAudio 5.2. RtAudio reports failures by throwing RtAudioError (or, once a
// stream is open, through its error callback); both stop here and come back as statuses.
//
// PulseAudio is tried, then ALSA; the first that offers an output and accepts the format
// carries the stream.
#include "platform/gtk/RtAudioStream.h"

#include <RtAudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gtk/SoundReport.h"

namespace quillmark::platform::rtaudio {

struct Stream {
    std::unique_ptr<RtAudio> audio;
    AudioFillFunction fill = nullptr;
    void* context = nullptr;
    uint32_t periodFrames = 0;
    uint32_t sampleRate = 0;
    std::string systemName;   // RtAudio's short name: "pulse", "alsa"
    std::string displayName;  // and the one its users know: "PulseAudio", "ALSA"
    std::string deviceName;
    bool started = false;
    std::atomic<bool> failed{false};  // RtAudio reported a stream error after opening
};

namespace {

// RtAudio's error callback carries no user data, and several streams may be open. An error
// belongs to the stream whose call raised it: our own calls name their stream around the
// call, and each stream's audio thread names its own at every pull.
thread_local Stream* reportingStream = nullptr;

struct Reporting {
    explicit Reporting(Stream* device) : previous(reportingStream) { reportingStream = device; }
    ~Reporting() { reportingStream = previous; }
    Reporting(const Reporting&) = delete;
    Reporting& operator=(const Reporting&) = delete;
    Stream* previous;
};

// The open streams, for an error from a thread that named none: with one stream open it is
// that one's; with several, none can be told and the health check's own test remains.
struct OpenStreams {
    std::mutex mutex;
    std::vector<Stream*> devices;
};

OpenStreams& Streams() {
    static OpenStreams streams;
    return streams;
}

void OnStreamError(RtAudioError::Type type, const std::string& /*text*/) {
    // Warnings are passed here instead of being printed; only real errors count.
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
    if (Stream* device = reportingStream) {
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
    auto* device = static_cast<Stream*>(user);
    reportingStream = device;  // this thread is the stream's own
    AudioPeriod period;
    period.out = static_cast<int16_t*>(out);
    period.frames = frames;
    period.calledAt = calledAt;
    device->fill(device->context, period);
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
        case RtAudio::LINUX_PULSE: return "PulseAudio";
        case RtAudio::LINUX_ALSA: return "ALSA";
        default: return RtAudio::getApiDisplayName(api);
    }
}

// Opens the default output of one sound system into device.audio.
AudioOutputStatus OpenOnSystem(RtAudio::Api api, const AudioOutputRequest& request,
                               Stream& device) {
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

}  // namespace

// A refusal says more than "nothing there": the most telling failure is kept.
AudioOutputStatus Open(const AudioOutputRequest& request, AudioFillFunction fill, void* context, StreamPtr& opened) {
    std::vector<RtAudio::Api> compiled;
    try {
        RtAudio::getCompiledApi(compiled);
    } catch (...) {
        return AudioOutputStatus::noDevice;
    }
    AudioOutputStatus failure = AudioOutputStatus::noDevice;
    for (const RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA}) {
        if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
        StreamPtr stream(new Stream());
        stream->fill = fill;
        stream->context = context;
        AudioOutputStatus status = AudioOutputStatus::noDevice;
        try {
            const Reporting reporting(stream.get());
            status = OpenOnSystem(api, request, *stream);
        } catch (...) {
            status = AudioOutputStatus::noDevice;
        }
        if (status == AudioOutputStatus::ok) {
            {
                OpenStreams& streams = Streams();
                const std::lock_guard lock(streams.mutex);
                streams.devices.push_back(stream.get());
            }
            opened = std::move(stream);
            return AudioOutputStatus::ok;
        }
        if (failure == AudioOutputStatus::noDevice) failure = status;
    }
    return failure;
}

AudioOutputStatus Start(Stream& stream) {
    const Reporting reporting(&stream);
    bool running = false;
    try {
        stream.audio->startStream();
        // With an error callback installed RtAudio reports a failed start there, not by throwing.
        running = !stream.failed.load() && stream.audio->isStreamRunning();
    } catch (...) {
    }
    if (!running) {
        sound::ReportSilence("the sound output through " + stream.displayName + " would not start");
        return AudioOutputStatus::serverGone;
    }
    stream.started = true;
    sound::ReportOutput(stream.displayName, stream.deviceName, stream.sampleRate, stream.periodFrames);
    return AudioOutputStatus::ok;
}

void StreamDeleter::operator()(Stream* stream) const {
    if (stream == nullptr) return;
    if (stream->audio) {
        const Reporting reporting(stream);
        RtAudio& audio = *stream->audio;
        // Abort, not stop: stopping waits for the server to drain, and a dead server never
        // does.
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
        std::erase(streams.devices, stream);
    }
    delete stream;
}

uint32_t PeriodFrames(const Stream& stream) { return stream.periodFrames; }

AudioOutputStatus Health(Stream& stream) {
    if (stream.failed.load()) return AudioOutputStatus::serverGone;
    if (stream.started && !stream.audio->isStreamRunning()) return AudioOutputStatus::serverGone;
    return AudioOutputStatus::ok;
}

const std::string& SystemName(const Stream& stream) { return stream.systemName; }

}  // namespace quillmark::platform::rtaudio
