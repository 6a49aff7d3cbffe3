// The desktop build's audio output: our own JACK client first, so the machine's outputs and
// its MIDI input can be ports of one client; then RtAudio on PulseAudio or ALSA.

#include <memory>

#include "platform/AudioOutput.h"
#include "platform/gtk/AudioOutputDevice.h"
#include "platform/gtk/SoundReport.h"

namespace quillmark::platform {

namespace {

// Words the final status of a failed open for the user; the default covers noDevice and any status
// without a text of its own.
const char* SilenceReason(AudioOutputStatus failure) {
    switch (failure) {
        case AudioOutputStatus::formatRefused: return "no sound output takes 48 kHz 16-bit stereo";
        case AudioOutputStatus::serverGone: return "the sound server went away while the output was opened";
        default: return "no sound output found (no JACK or PulseAudio server, no sound card)";
    }
}

}  // namespace

// Tries JACK, then RtAudio, and on success hands the caller a device that CloseAudioOutput must
// delete. On failure the half-built device is freed on return and the handle is null.
AudioOutputOpened OpenAudioOutput(const AudioOutputRequest& request, AudioFillFunction fill, void* context) {
    // Without a fill function no backend is tried and no silence is reported.
    if (fill == nullptr) return {};
    sound::QuietAlsaMessages();
    auto device = std::make_unique<AudioOutputDevice>();
    AudioOutputStatus status = jack::Stream::Open(request, fill, context, device->jack);
    if (status == AudioOutputStatus::ok) {
        // Read before the return: the braces evaluate left to right, so after release() the
        // pointer would already be null.
        const uint32_t period = device->jack->PeriodFrames();
        return {AudioOutputStatus::ok, device.release(), period};
    }
    // Later calls pick the backend by whether jack is set, so a failed JACK open has to leave it
    // null.
    const AudioOutputStatus others = rtaudio::Open(request, fill, context, device->rtaudio);
    if (others == AudioOutputStatus::ok) {
        const uint32_t period = rtaudio::PeriodFrames(*device->rtaudio);
        return {AudioOutputStatus::ok, device.release(), period};
    }
    // A refusal says more than "nothing there".
    if (status == AudioOutputStatus::noDevice) status = others;
    // If JACK says formatRefused and RtAudio noDevice, formatRefused is reported; if JACK says
    // noDevice and RtAudio serverGone, serverGone is.
    sound::ReportSilence(SilenceReason(status));
    return {status, nullptr, 0};
}

AudioOutputStatus StartAudioOutput(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    // Without a JACK stream the RtAudio one is dereferenced unchecked, which relies on one of the
    // two being set.
    return device->jack ? device->jack->Start() : rtaudio::Start(*device->rtaudio);
}

// Deleting the device destroys the stream it owns, whichever backend that is; a null handle does
// nothing.
void CloseAudioOutput(AudioOutputHandle device) { delete device; }

uint32_t AudioOutputPeriodFrames(AudioOutputHandle device) {
    if (device == nullptr) return 0;
    return device->jack ? device->jack->PeriodFrames() : rtaudio::PeriodFrames(*device->rtaudio);
}

AudioOutputStatus AudioOutputHealth(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    return device->jack ? device->jack->Health() : rtaudio::Health(*device->rtaudio);
}

std::string_view AudioOutputSystemName(AudioOutputHandle device) {
    if (device == nullptr) return {};
    return device->jack ? std::string_view{"jack"} : std::string_view{rtaudio::SystemName(*device->rtaudio)};
}

bool AudioOutputSharesTransport(AudioOutputHandle device) { return JackStreamOf(device) != nullptr; }

// False when the device is null or runs on RtAudio, otherwise the stream's own answer.
bool SetAudioOutputTimebaseMaster(AudioOutputHandle device, bool master, const std::atomic<double>* beatsPerMinute) {
    jack::Stream* stream = JackStreamOf(device);
    return stream != nullptr && stream->SetTimebaseMaster(master, beatsPerMinute);
}

bool AudioOutputCarriesMidiOut(AudioOutputHandle device) {
    const jack::Stream* stream = JackStreamOf(device);
    return stream != nullptr && stream->CarriesMidi();
}

// An empty name means no device, a stream that is not on JACK, or a JACK stream that carries no
// MIDI.
std::string AudioOutputMidiOutName(AudioOutputHandle device) {
    const jack::Stream* stream = JackStreamOf(device);
    return stream != nullptr && stream->CarriesMidi() ? stream->MidiOutName() : std::string();
}

std::vector<std::string> AudioOutputMidiDestinations(AudioOutputHandle device) {
    const jack::Stream* stream = JackStreamOf(device);
    return stream == nullptr ? std::vector<std::string>{} : stream->MidiOutDestinations();
}

bool ConnectAudioOutputMidi(AudioOutputHandle device, std::string_view destination) {
    jack::Stream* stream = JackStreamOf(device);
    if (stream == nullptr || !stream->CarriesMidi()) return false;
    // An empty destination means "connect to nothing": the MIDI output is disconnected and that
    // counts as success. A stream without MIDI has already returned false above.
    if (destination.empty()) {
        stream->DisconnectMidiOut();
        return true;
    }
    return stream->ConnectMidiOut(std::string(destination));
}

// Named mono outputs exist on JACK alone, so a false here can also mean that RtAudio is playing.
bool SetAudioOutputMonoOutputs(AudioOutputHandle device, std::span<const std::string_view> names) {
    jack::Stream* stream = JackStreamOf(device);
    return stream != nullptr && stream->SetMonoOutputs(names);
}

}  // namespace quillmark::platform
