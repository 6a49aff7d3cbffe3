// The engine's reverb controls: on/off, per-instrument sends, return and the four presets.
#include "audio/AudioEngine.h"

#include <algorithm>

namespace quillmark {

// The row is the preset number, matching kPresetDisplayTexts row for row, so reordering one means
// reordering the other.
const std::array<ReverbPreset, kReverbPresetCount> kReverbPresets = {{
    {"DRUM ROOM", 0.20f, 0.42f, 0.58f, 0.92f, 5.0f},
    {"WARM ROOM", 0.24f, 0.62f, 0.48f, 1.00f, 10.0f},
    {"CONCERT HALL", 0.34f, 0.92f, 0.42f, 1.00f, 26.0f},
    {"STADIUM", 0.38f, 0.97f, 0.58f, 0.88f, 32.0f},
}};

namespace {

// NaN fails both comparisons and comes out as 0, so it never reaches the stored level;
// ClampPreDelay works the same way.
float Clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }
float ClampPreDelay(float ms) { return ms > 200.0f ? 200.0f : (ms > 0.0f ? ms : 0.0f); }

}  // namespace

void AudioEngine::SetSend(uint32_t index, float level) {
    std::lock_guard lock(mutex_);
    // An index past the sends is ignored here and reads back as 0 in GetSend.
    if (index < kSendCount) sends_[index] = Clamp01(level);
}

float AudioEngine::GetSend(uint32_t index) {
    std::lock_guard lock(mutex_);
    return index < kSendCount ? sends_[index] : 0.0f;
}

void AudioEngine::SetReverbEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    reverbEnabled_ = enabled;
    if (!enabled) reverb_.Reset();  // a later switch-on starts from silence
}

bool AudioEngine::IsReverbEnabled() {
    std::lock_guard lock(mutex_);
    return reverbEnabled_;
}

void AudioEngine::SetReturn(float level) {
    std::lock_guard lock(mutex_);
    // Unlike the room settings, the return level is kept in the engine alone and not passed to
    // reverb_.
    returnLevel_ = Clamp01(level);
}

float AudioEngine::GetReturn() {
    std::lock_guard lock(mutex_);
    return returnLevel_;
}

void AudioEngine::SetRoomSize(float value) {
    std::lock_guard lock(mutex_);
    // The clamped value is both stored and passed on under one lock, so the getter reports what
    // the reverb was given. Damping, width and pre-delay follow the same pattern.
    roomSize_ = Clamp01(value);
    reverb_.SetRoomSize(roomSize_);
}

float AudioEngine::GetRoomSize() {
    std::lock_guard lock(mutex_);
    return roomSize_;
}

void AudioEngine::SetDamping(float value) {
    std::lock_guard lock(mutex_);
    damping_ = Clamp01(value);
    reverb_.SetDamping(damping_);
}

float AudioEngine::GetDamping() {
    std::lock_guard lock(mutex_);
    return damping_;
}

void AudioEngine::SetWidth(float value) {
    std::lock_guard lock(mutex_);
    width_ = Clamp01(value);
    reverb_.SetWidth(width_);
}

float AudioEngine::GetWidth() {
    std::lock_guard lock(mutex_);
    return width_;
}

void AudioEngine::SetPreDelay(float ms) {
    std::lock_guard lock(mutex_);
    // Limited to 0..200 ms, which PreDelaySliderPosition maps onto its full 0..100 range.
    preDelayMs_ = ClampPreDelay(ms);
    reverb_.SetPreDelay(preDelayMs_);
}

float AudioEngine::GetPreDelay() {
    std::lock_guard lock(mutex_);
    return preDelayMs_;
}

void AudioEngine::ApplyReverbPreset(int32_t index) {
    // Out-of-range numbers take the nearest row: -1 gives row 0 and 7 gives row 3.
    const auto row = static_cast<std::size_t>(std::clamp(index, 0, kReverbPresetCount - 1));
    const ReverbPreset& preset = kReverbPresets[row];
    // One lock covers all five values, so another thread using these getters cannot read a level
    // from a half-applied preset. Calling the setters from here would lock mutex_ a second time.
    // The sends and the on/off state are left alone.
    std::lock_guard lock(mutex_);
    returnLevel_ = preset.returnLevel;
    roomSize_ = preset.roomSize;
    damping_ = preset.damping;
    width_ = preset.width;
    preDelayMs_ = preset.preDelayMs;
    reverb_.SetAll(roomSize_, damping_, width_, preDelayMs_, 1.0f);
}

}  // namespace quillmark
