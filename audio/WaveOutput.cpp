// Wave output: the engine's side of the device stream. The device pulls; each pull renders
// exactly the frames asked for, with the timeline's steps on their frames, so nothing is
// rendered ahead of the device and a change made now is heard in the next period.
#include <algorithm>
#include <cstddef>

#include "audio/AudioEngine.h"
#include "platform/Thread.h"

namespace quillmark {

AudioEngine::~AudioEngine() {
    CloseOutput();
    StopStandIn();
}

bool AudioEngine::OpenOutput() {
    CloseOutput();
    StopStandIn();
    {
        std::lock_guard lock(mutex_);
        outputRate_ = kOutputRate;
        reverb_.Prepare(static_cast<double>(kOutputRate));
        reverb_.SetWet(1.0f);
        // A new device (another period, a server back) has a time line of its own.
        ResetFrameClock(outputClock_, kOutputRate);
    }
    shuttingDown_.store(false);

    platform::AudioOutputRequest request;
    request.sampleRate = kOutputRate;
    request.periodFrames = kBlockFrames;
    request.bufferCount = kOutputBlocks;
    const platform::AudioOutputOpened opened = platform::OpenAudioOutput(request, &FillOutput, this);
    if (opened.status != platform::AudioOutputStatus::ok || opened.device == nullptr) {
        device_ = nullptr;
        return false;
    }
    device_ = opened.device;
    if (platform::StartAudioOutput(device_) != platform::AudioOutputStatus::ok) {
        CloseOutput();
        return false;
    }
    if (wantsTimebaseMaster_) SetTimebaseMaster(true);
    if (wantsInstrumentOutputs_) SetInstrumentOutputs(true);
    return true;
}

void AudioEngine::CloseOutput() {
    StopStandIn();
    if (device_ == nullptr) return;  // voices untouched
    shuttingDown_.store(true);       // stays raised until the next OpenOutput
    if (timebaseMaster_) platform::SetAudioOutputTimebaseMaster(device_, false, nullptr);
    timebaseMaster_ = false;
    instrumentOutputs_ = false;  // their ports go with the client
    platform::CloseAudioOutput(device_);
    device_ = nullptr;
    DeactivateAllVoices();
    ForgetOutputClock();
}

uint32_t AudioEngine::OutputPeriodFrames() const { return platform::AudioOutputPeriodFrames(device_); }

std::string_view AudioEngine::OutputSystemName() const { return platform::AudioOutputSystemName(device_); }

platform::AudioOutputStatus AudioEngine::OutputHealth() const { return platform::AudioOutputHealth(device_); }

void AudioEngine::FillOutput(void* engine, const platform::AudioPeriod& period) {
    auto& self = *static_cast<AudioEngine*>(engine);
    if (self.shuttingDown_.load()) {
        std::fill(period.out, period.out + 2 * static_cast<std::size_t>(period.frames), int16_t{0});
        for (float* to : period.monoOut) std::fill_n(to, period.frames, 0.0f);
        return;
    }
    self.RenderSpan({period.out}, period.frames, period.midiIn, period.calledAt, period.midiOut, period.transport,
                    period.monoOut);
}

bool AudioEngine::OutputSharesTransport() const { return platform::AudioOutputSharesTransport(device_); }

bool AudioEngine::SetTimebaseMaster(bool master) {
    wantsTimebaseMaster_ = master;
    {
        // The tempo is there before the server first asks for it.
        std::lock_guard lock(mutex_);
        leadTempo_.store(static_cast<double>(timeline_.rate) * 60.0 / (4.0 * timeline_.nextFramesPerStep));
    }
    if (device_ == nullptr) {
        timebaseMaster_ = false;
        return false;
    }
    timebaseMaster_ = platform::SetAudioOutputTimebaseMaster(device_, master, &leadTempo_);
    return timebaseMaster_;
}

bool AudioEngine::SetInstrumentOutputs(bool on) {
    wantsInstrumentOutputs_ = on;
    if (on) {
        // Sized here, never on the audio thread; kept while the wish lasts.
        std::vector<float> rows;
        {
            std::lock_guard lock(mutex_);
            if (instrumentDry_.empty()) rows.resize((static_cast<std::size_t>(kInstrumentCount) + 1) * kBlockFrames);
        }
        if (!rows.empty()) {
            std::lock_guard lock(mutex_);
            if (instrumentDry_.empty()) instrumentDry_.swap(rows);
        }
    }
    instrumentOutputs_ = false;
    if (device_ != nullptr) {
        std::array<std::string_view, kInstrumentCount> names;
        for (int i = 0; i < kInstrumentCount; ++i) names[static_cast<std::size_t>(i)] = InstrumentPortName(i);
        // Off, the ports go first: once they have, no period hands their buffers any more.
        const bool carried = platform::SetAudioOutputMonoOutputs(
            device_, on ? std::span<const std::string_view>(names) : std::span<const std::string_view>());
        instrumentOutputs_ = on && carried;
    }
    if (!on) {
        std::vector<float> rows;
        {
            std::lock_guard lock(mutex_);
            rows.swap(instrumentDry_);
        }
    }
    return instrumentOutputs_;
}

void AudioEngine::DeactivateAllVoices() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) v.active = false;  // the other fields stay as they were
}

void AudioEngine::RunWithoutDevice() {
    if (device_ != nullptr || standIn_.joinable()) return;
    {
        std::lock_guard lock(standInMutex_);
        standInQuit_ = false;
    }
    standIn_ = std::thread([this] {
        platform::BeginFineTimerResolution();
        platform::RaiseCurrentThreadPriority();
        std::array<int16_t, 2 * kBlockFrames> scratch{};
        const auto period = std::chrono::nanoseconds(1'000'000'000LL * kBlockFrames / kOutputRate);
        auto due = std::chrono::steady_clock::now();
        std::unique_lock lock(standInMutex_);
        while (!standInQuit_) {
            lock.unlock();
            RenderSpan({scratch.data()}, kBlockFrames, {}, std::chrono::steady_clock::now());
            lock.lock();
            due += period;
            // A thread that fell a whole period behind (the machine slept) starts again from now.
            if (std::chrono::steady_clock::now() > due + period) due = std::chrono::steady_clock::now();
            standInWake_.wait_until(lock, due, [this] { return standInQuit_; });
        }
        lock.unlock();
        platform::EndFineTimerResolution();
    });
}

bool AudioEngine::RunsWithoutDevice() { return standIn_.joinable(); }

void AudioEngine::StopStandIn() {
    if (!standIn_.joinable()) return;
    {
        std::lock_guard lock(standInMutex_);
        standInQuit_ = true;
    }
    standInWake_.notify_all();
    standIn_.join();
    ForgetOutputClock();
}

}  // namespace quillmark
