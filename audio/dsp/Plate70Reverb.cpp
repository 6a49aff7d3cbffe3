#include "audio/dsp/Plate70Reverb.h"

#include <algorithm>

namespace quillmark::dsp {

namespace {

float Clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// Delay length at rate r (whole Hz) for a length tuned at the reference rate; at least 1.
uint32_t ScaledLength(uint64_t rate, uint32_t referenceLength) {
    const uint64_t length = rate * referenceLength / static_cast<uint64_t>(tuning::kReferenceRate);
    return static_cast<uint32_t>(std::max<uint64_t>(length, 1));
}

void ResizeCleared(std::vector<float>& buffer, uint32_t length) {
    buffer.assign(length, 0.0f);
}

}  // namespace

void Plate70Reverb::Prepare(double sampleRate) {
    sampleRate_ = std::max(sampleRate, 1.0);
    const auto rate = static_cast<uint64_t>(sampleRate_);
    for (int i = 0; i < tuning::kCombCount; ++i) {
        ResizeCleared(combs_[0][i].buffer, ScaledLength(rate, tuning::kCombLengths[i]));
        ResizeCleared(combs_[1][i].buffer,
                      ScaledLength(rate, tuning::kCombLengths[i] + tuning::kStereoSpread));
    }
    for (int k = 0; k < tuning::kAllpassCount; ++k) {
        ResizeCleared(allpasses_[0][k].buffer, ScaledLength(rate, tuning::kAllpassLengths[k]));
        ResizeCleared(allpasses_[1][k].buffer,
                      ScaledLength(rate, tuning::kAllpassLengths[k] + tuning::kStereoSpread));
    }
    const auto preDelay = std::max(static_cast<uint32_t>(sampleRate_ * tuning::kPreDelayLineSeconds),
                                   tuning::kMinPreDelayLine);
    ResizeCleared(preDelayLeft_, preDelay);
    ResizeCleared(preDelayRight_, preDelay);
    Reset();
    Recompute();
}

void Plate70Reverb::Reset() {
    for (auto& channel : combs_) {
        for (auto& comb : channel) {
            std::fill(comb.buffer.begin(), comb.buffer.end(), 0.0f);
            comb.index = 0;
            comb.filterStore = 0.0f;
        }
    }
    for (auto& channel : allpasses_) {
        for (auto& allpass : channel) {
            std::fill(allpass.buffer.begin(), allpass.buffer.end(), 0.0f);
            allpass.index = 0;
        }
    }
    std::fill(preDelayLeft_.begin(), preDelayLeft_.end(), 0.0f);
    std::fill(preDelayRight_.begin(), preDelayRight_.end(), 0.0f);
    preDelayWrite_ = 0;
}

void Plate70Reverb::ProcessBlock(const float* inLeft, const float* inRight, float* outLeft,
                                 float* outRight, uint32_t frames) {
    for (uint32_t f = 0; f < frames; ++f) {
        const StereoFrame out = Step(inLeft[f], inRight[f]);
        outLeft[f] = out.left;
        outRight[f] = out.right;
    }
}

void Plate70Reverb::SetWet(float value) {
    wet_ = Clamp01(value);
    Recompute();
}

void Plate70Reverb::SetRoomSize(float value) {
    roomSize_ = Clamp01(value);
    Recompute();
}

void Plate70Reverb::SetDamping(float value) {
    damping_ = Clamp01(value);
    Recompute();
}

void Plate70Reverb::SetWidth(float value) {
    width_ = Clamp01(value);
    Recompute();
}

void Plate70Reverb::SetPreDelay(float ms) {
    preDelayMs_ = ms > tuning::kMaxPreDelayMs ? tuning::kMaxPreDelayMs : (ms > 0.0f ? ms : 0.0f);
}

void Plate70Reverb::SetAll(float roomSize, float damping, float width, float preDelayMs,
                           float wet) {
    roomSize_ = Clamp01(roomSize);
    damping_ = Clamp01(damping);
    width_ = Clamp01(width);
    wet_ = Clamp01(wet);
    SetPreDelay(preDelayMs);
    Recompute();
}

void Plate70Reverb::Recompute() {
    inputGain_ = tuning::kFixedInputGain;
    damp_ = damping_ * tuning::kScaleDamping;
    damp1_ = 1.0f - damp_;
    feedback_ = roomSize_ * tuning::kScaleRoom + tuning::kOffsetRoom;
    wet1_ = wet_ * tuning::kScaleWet * 0.5f * (1.0f + width_);
    wet2_ = wet_ * tuning::kScaleWet * 0.5f * (1.0f - width_);
}

uint32_t Plate70Reverb::PreDelayFrames() const {
    const float limit = static_cast<float>(preDelayLeft_.size() - 1);
    float d = static_cast<float>(sampleRate_) * preDelayMs_ * 0.001f;
    d = d < 0.0f ? 0.0f : std::min(d, limit);
    return static_cast<uint32_t>(d);
}

}  // namespace quillmark::dsp
