// Wave output: the engine's side of the device stream. The device pulls; each pull is served
// from a FIFO of whole rendered blocks, so every device period length hears the same block
// stream and a trigger still lands on a block boundary.
#include <algorithm>
#include <cstddef>

#include "audio/AudioEngine.h"

namespace quillmark {

AudioEngine::~AudioEngine() { CloseOutput(); }

bool AudioEngine::OpenOutput() {
    CloseOutput();
    {
        std::lock_guard lock(mutex_);
        outputRate_ = kOutputRate;
        reverb_.Prepare(static_cast<double>(kOutputRate));
        reverb_.SetWet(1.0f);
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

    // The first blocks are rendered here, before the device asks for anything. The clock
    // starts afresh: a new device (another period, a server back) has a time line of its own.
    {
        std::lock_guard lock(mutex_);
        ResetFrameClock(outputClock_, kOutputRate);
        pulledFrames_ = renderedFrames_;
        lastPullFrames_ = 0;
    }
    ResetBlockFifo(outputFifo_, kOutputBlocks * kBlockFrames);
    for (uint32_t b = 0; b < kOutputBlocks; ++b) {
        RenderBlockIntoFifo(outputFifo_, kBlockFrames, &RenderInto, this);
    }

    if (platform::StartAudioOutput(device_) != platform::AudioOutputStatus::ok) {
        CloseOutput();
        return false;
    }
    return true;
}

void AudioEngine::CloseOutput() {
    if (device_ == nullptr) return;  // voices untouched
    shuttingDown_.store(true);       // stays raised until the next OpenOutput
    platform::CloseAudioOutput(device_);
    device_ = nullptr;
    FreeBlockFifo(outputFifo_);
    DeactivateAllVoices();
    ForgetOutputClock();
}

uint32_t AudioEngine::OutputPeriodFrames() const { return platform::AudioOutputPeriodFrames(device_); }

std::string_view AudioEngine::OutputSystemName() const { return platform::AudioOutputSystemName(device_); }

platform::AudioOutputStatus AudioEngine::OutputHealth() const { return platform::AudioOutputHealth(device_); }

void AudioEngine::FillOutput(void* engine, int16_t* out, uint32_t frames, FrameTime calledAt,
                             std::span<const platform::PeriodMidiMessage>) {
    auto& self = *static_cast<AudioEngine*>(engine);
    if (self.shuttingDown_.load()) {
        std::fill(out, out + 2 * static_cast<std::size_t>(frames), int16_t{0});
        return;
    }
    // Frames after this pull are the first that a trigger made now can still reach: the
    // clock puts them at the time of the request, so at most a block is rendered ahead of it.
    self.pulledFrames_ += frames;
    {
        std::lock_guard lock(self.mutex_);
        ReportFrameClock(self.outputClock_, calledAt, self.pulledFrames_);
        self.lastPullFrames_ = frames;
    }
    PullThroughFifo(self.outputFifo_, out, frames, kBlockFrames, &RenderInto, engine);
}

void AudioEngine::RenderInto(void* engine, int16_t* out, uint32_t frames) {
    static_cast<AudioEngine*>(engine)->RenderBlock(out, frames);
}

void AudioEngine::DeactivateAllVoices() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) v.active = false;  // the other fields stay as they were
}

}  // namespace quillmark
