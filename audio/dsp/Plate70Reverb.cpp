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

// Runs kCombsPerRun combs side by side over one block, adding each frame's outputs into
// sum[] in comb order. A comb longer than the block reads only values written before the block,
// so its reads and writes walk straight through the buffer; only the wrap splits the walk.
void Plate70Reverb::RunCombs(CombFilter* combs, const float* x, float* sum, uint32_t frames) const {
    constexpr int count = kCombsPerRun;
    float* buffer[count];
    float* end[count];
    float store[count];
    for (int c = 0; c < count; ++c) {
        buffer[c] = combs[c].buffer.data() + combs[c].index;
        end[c] = combs[c].buffer.data() + combs[c].buffer.size();
        store[c] = combs[c].filterStore;
    }
    const float damp = damp_, damp1 = damp1_, feedback = feedback_;
    uint32_t f = 0;
    while (f < frames) {
        uint32_t run = frames - f;
        for (int c = 0; c < count; ++c) run = std::min(run, static_cast<uint32_t>(end[c] - buffer[c]));
        for (uint32_t k = 0; k < run; ++k) {
            float total = sum[f + k];
#pragma GCC unroll 4
            for (int c = 0; c < count; ++c) {
                const float y = buffer[c][k];
                store[c] = FlushDenormal(y * damp1 + store[c] * damp);
                buffer[c][k] = FlushDenormal(x[f + k] + store[c] * feedback);
                total += y;
            }
            sum[f + k] = total;
        }
        for (int c = 0; c < count; ++c) {
            buffer[c] += run;
            if (buffer[c] == end[c]) buffer[c] = combs[c].buffer.data();
        }
        f += run;
    }
    for (int c = 0; c < count; ++c) {
        combs[c].index = static_cast<uint32_t>(buffer[c] - combs[c].buffer.data());
        combs[c].filterStore = store[c];
    }
}

// One allpass over a block, in place. Frame by frame: a short allpass reads what it wrote
// earlier in the same block.
void Plate70Reverb::RunAllpass(AllpassFilter& allpass, float* v, uint32_t frames) {
    float* const buffer = allpass.buffer.data();
    const auto length = static_cast<uint32_t>(allpass.buffer.size());
    uint32_t i = allpass.index;
    for (uint32_t f = 0; f < frames; ++f) {
        const float y = buffer[i];
        buffer[i] = FlushDenormal(y * tuning::kAllpassFeedback + v[f]);
        v[f] = y - v[f];
        if (++i == length) i = 0;
    }
    allpass.index = i;
}

void Plate70Reverb::ProcessBlock(const float* inLeft, const float* inRight, float* outLeft,
                                 float* outRight, uint32_t frames) {
    while (frames > kMaxBlockFrames) {
        ProcessBlock(inLeft, inRight, outLeft, outRight, kMaxBlockFrames);
        inLeft += kMaxBlockFrames;
        inRight += kMaxBlockFrames;
        outLeft += kMaxBlockFrames;
        outRight += kMaxBlockFrames;
        frames -= kMaxBlockFrames;
    }
    if (preDelayLeft_.empty() || frames > ShortestComb()) {
        for (uint32_t f = 0; f < frames; ++f) {
            const StereoFrame out = Step(inLeft[f], inRight[f]);
            outLeft[f] = out.left;
            outRight[f] = out.right;
        }
        return;
    }

    float x[kMaxBlockFrames];
    const auto preLength = static_cast<uint32_t>(preDelayLeft_.size());
    const uint32_t delay = PreDelayFrames();
    uint32_t write = preDelayWrite_;
    for (uint32_t f = 0; f < frames; ++f) {
        preDelayLeft_[write] = inLeft[f];
        preDelayRight_[write] = inRight[f];
        uint32_t read = write + preLength - delay;
        if (read >= preLength) read -= preLength;
        x[f] = (preDelayLeft_[read] + preDelayRight_[read]) * inputGain_;
        if (++write == preLength) write = 0;
    }
    preDelayWrite_ = write;

    float sum[2][kMaxBlockFrames];
    for (int ch = 0; ch < 2; ++ch) {
        std::fill_n(sum[ch], frames, 0.0f);
        for (int c = 0; c < tuning::kCombCount; c += kCombsPerRun) {
            RunCombs(&combs_[ch][c], x, sum[ch], frames);
        }
        for (AllpassFilter& allpass : allpasses_[ch]) RunAllpass(allpass, sum[ch], frames);
    }
    for (uint32_t f = 0; f < frames; ++f) {
        outLeft[f] = sum[0][f] * wet1_ + sum[1][f] * wet2_;
        outRight[f] = sum[1][f] * wet1_ + sum[0][f] * wet2_;
    }
}

uint32_t Plate70Reverb::ShortestComb() const {
    uint32_t shortest = UINT32_MAX;
    for (const auto& channel : combs_) {
        for (const CombFilter& comb : channel) {
            shortest = std::min(shortest, static_cast<uint32_t>(comb.buffer.size()));
        }
    }
    return shortest;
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
