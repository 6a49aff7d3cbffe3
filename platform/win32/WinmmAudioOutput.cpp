// Audio output through winmm's waveOut on the default device (the wave mapper): a ring of
// equal buffers, each rendered and queued again as soon as the device hands it back.
//
// The device reports a finished buffer through waveOutProc on a thread of its own, where
// calling waveOut functions may deadlock the driver. So the callback only notes which buffer
// came back, and when, and wakes our refill thread, which renders and queues it. Buffers
// play in queue order, so they also come back in that order and the refill thread walks
// the ring with one index.
#include "platform/win32/Win32Api.h"
#include <mmreg.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/win32/files/WideText.h"

namespace quillmark::platform {

namespace {

using Clock = std::chrono::steady_clock;

// A device that hands nothing back for this long has stopped playing (unplugged, or the
// driver died); four buffers of 512 frames last 43 ms.
constexpr DWORD kStallMilliseconds = 2000;

// One finished buffer, as the callback saw it.
struct Returned {
    std::atomic<bool> done{false};
    std::atomic<Clock::rep> at{0};
};

}  // namespace

struct AudioOutputDevice {
    HWAVEOUT wave = nullptr;
    AudioFillFunction fill = nullptr;
    void* context = nullptr;
    uint32_t periodFrames = 0;
    uint32_t sampleRate = 0;
    std::string deviceName;
    std::vector<int16_t> samples;  // every buffer's frames, one after another
    std::vector<WAVEHDR> headers;  // never resized while the device is open
    std::unique_ptr<Returned[]> returned;
    HANDLE wake = nullptr;  // auto-reset: set by the callback, by Start and by Close
    std::thread refill;
    std::atomic<bool> quit{false};
    std::atomic<bool> writeFailed{false};  // the device refused a buffer: it is gone
    std::atomic<bool> stalled{false};
    bool started = false;
};

namespace {

void CALLBACK OnWaveOut(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR first, DWORD_PTR) {
    // Only a few calls are safe in here (SetEvent is one); nothing may throw.
    if (message != WOM_DONE || instance == 0 || first == 0) return;
    auto* device = reinterpret_cast<AudioOutputDevice*>(instance);
    const auto* header = reinterpret_cast<const WAVEHDR*>(first);
    const std::size_t index = header->dwUser;
    if (index >= device->headers.size() || &device->headers[index] != header) return;
    device->returned[index].at.store(Clock::now().time_since_epoch().count());
    device->returned[index].done.store(true);
    SetEvent(device->wake);
}

int16_t* BufferSamples(AudioOutputDevice& device, std::size_t index) {
    return device.samples.data() + index * kAudioOutputChannels * device.periodFrames;
}

bool Queue(AudioOutputDevice& device, std::size_t index, Clock::time_point calledAt) {
    AudioPeriod period;
    period.out = BufferSamples(device, index);
    period.frames = device.periodFrames;
    period.calledAt = calledAt;
    device.fill(device.context, period);
    if (waveOutWrite(device.wave, &device.headers[index], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        device.writeFailed.store(true);
        return false;
    }
    return true;
}

void RunRefill(AudioOutputDevice* device) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    // The first round fills and queues every buffer; after that each one as it returns.
    const std::size_t count = device->headers.size();
    for (std::size_t index = 0; index < count && !device->quit.load(); ++index) {
        if (!Queue(*device, index, Clock::now())) return;
    }
    // A buffer may come back before the priming round has ended (a slow start, or a device
    // that hands buffers back as soon as it has copied them); its request is no earlier than
    // the last fill, so the times the engine sees never run backwards.
    Clock::time_point last = Clock::now();
    std::size_t next = 0;
    while (!device->quit.load()) {
        const DWORD waited = WaitForSingleObject(device->wake, kStallMilliseconds);
        if (device->quit.load()) break;
        if (waited == WAIT_TIMEOUT) {
            device->stalled.store(true);
            continue;
        }
        while (!device->quit.load() && device->returned[next].done.exchange(false)) {
            device->stalled.store(false);
            last = std::max(last, Clock::time_point{Clock::duration(device->returned[next].at.load())});
            if (!Queue(*device, next, last)) return;  // the device is gone; the others drop out too
            next = (next + 1) % count;
        }
    }
}

AudioOutputStatus StatusFromOpen(MMRESULT result) {
    switch (result) {
        case WAVERR_BADFORMAT: return AudioOutputStatus::formatRefused;
        default: return AudioOutputStatus::noDevice;
    }
}

std::string DeviceName(HWAVEOUT wave) {
    UINT id = 0;
    WAVEOUTCAPSW caps{};
    if (waveOutGetID(wave, &id) != MMSYSERR_NOERROR ||
        waveOutGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR) {
        return {};
    }
    return Narrow(std::wstring_view(caps.szPname, wcsnlen(caps.szPname, MAXPNAMELEN)));
}

// The one line the desktop build says about its sound, as on the other systems.
void SayLine(const std::string& text) {
    const std::string line = "percussomatic: " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

// Releases what OpenAudioOutput made, in reverse; the refill thread must have ended.
void Release(AudioOutputDevice* device) {
    if (device->wave != nullptr) {
        waveOutReset(device->wave);  // hands every queued buffer back at once
        for (WAVEHDR& header : device->headers) {
            if ((header.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(device->wave, &header, sizeof header);
        }
        waveOutClose(device->wave);  // no callback runs after this returns
    }
    if (device->wake != nullptr) CloseHandle(device->wake);
    delete device;
}

}  // namespace

AudioOutputOpened OpenAudioOutput(const AudioOutputRequest& request, AudioFillFunction fill, void* context) {
    if (fill == nullptr) return {};
    auto* device = new AudioOutputDevice;
    device->fill = fill;
    device->context = context;
    device->sampleRate = request.sampleRate;
    device->periodFrames = std::max<uint32_t>(request.periodFrames, 1);
    const std::size_t count = std::max<uint32_t>(request.bufferCount, 2);
    device->samples.assign(count * kAudioOutputChannels * device->periodFrames, 0);
    device->headers.assign(count, WAVEHDR{});
    device->returned = std::make_unique<Returned[]>(count);
    device->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (device->wake == nullptr) {
        Release(device);
        SayLine("the sound output could not be set up; running silently");
        return {};
    }

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = kAudioOutputChannels;
    format.nSamplesPerSec = request.sampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    const MMRESULT opened = waveOutOpen(&device->wave, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&OnWaveOut),
                                        reinterpret_cast<DWORD_PTR>(device), CALLBACK_FUNCTION);
    if (opened != MMSYSERR_NOERROR) {
        device->wave = nullptr;
        Release(device);
        const AudioOutputStatus status = StatusFromOpen(opened);
        SayLine(status == AudioOutputStatus::formatRefused ? "no sound output takes 48 kHz 16-bit stereo; running silently"
                                                           : "no sound output found; running silently");
        return {status, nullptr, 0};
    }
    for (std::size_t index = 0; index < count; ++index) {
        WAVEHDR& header = device->headers[index];
        header.lpData = reinterpret_cast<LPSTR>(BufferSamples(*device, index));
        header.dwBufferLength = static_cast<DWORD>(device->periodFrames * format.nBlockAlign);
        header.dwUser = index;
        if (waveOutPrepareHeader(device->wave, &header, sizeof header) != MMSYSERR_NOERROR) {
            Release(device);
            SayLine("the sound output refused its buffers; running silently");
            return {AudioOutputStatus::noDevice, nullptr, 0};
        }
    }
    device->deviceName = DeviceName(device->wave);
    return {AudioOutputStatus::ok, device, device->periodFrames};
}

AudioOutputStatus StartAudioOutput(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    if (device->started) return AudioOutputStatus::ok;
    try {
        device->refill = std::thread(RunRefill, device);
    } catch (...) {
        SayLine("the sound output would not start; running silently");
        return AudioOutputStatus::serverGone;
    }
    device->started = true;
    std::string text = "sound out through winmm";
    if (!device->deviceName.empty()) text += " (" + device->deviceName + ")";
    SayLine(text + ", " + std::to_string(device->sampleRate) + " Hz, " + std::to_string(device->periodFrames) +
            " frames a period");
    return AudioOutputStatus::ok;
}

void CloseAudioOutput(AudioOutputHandle device) {
    if (device == nullptr) return;
    // The refill thread ends first, so no buffer is queued again once the reset began.
    device->quit.store(true);
    SetEvent(device->wake);
    if (device->refill.joinable()) device->refill.join();
    Release(device);
}

uint32_t AudioOutputPeriodFrames(AudioOutputHandle device) { return device == nullptr ? 0 : device->periodFrames; }

AudioOutputStatus AudioOutputHealth(AudioOutputHandle device) {
    if (device == nullptr) return AudioOutputStatus::noDevice;
    if (device->writeFailed.load() || device->stalled.load()) return AudioOutputStatus::serverGone;
    return AudioOutputStatus::ok;
}

std::string_view AudioOutputSystemName(AudioOutputHandle device) {
    return device == nullptr ? std::string_view{} : std::string_view{"winmm"};
}

// winmm shares no transport between programs.
bool AudioOutputSharesTransport(AudioOutputHandle) { return false; }
bool SetAudioOutputTimebaseMaster(AudioOutputHandle, bool, const std::atomic<double>*) { return false; }
// winmm carries no MIDI out beside the sound.
bool AudioOutputCarriesMidiOut(AudioOutputHandle) { return false; }
std::string AudioOutputMidiOutName(AudioOutputHandle) { return {}; }
std::vector<std::string> AudioOutputMidiDestinations(AudioOutputHandle) { return {}; }
bool ConnectAudioOutputMidi(AudioOutputHandle, std::string_view) { return false; }
// A wave-out device plays one stereo pair and offers no outputs of its own to connect.
bool SetAudioOutputMonoOutputs(AudioOutputHandle, std::span<const std::string_view>) { return false; }

}  // namespace quillmark::platform
