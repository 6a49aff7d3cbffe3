#pragma once
// Stereo plate-style reverberator: eight damped feedback combs in parallel into four
// allpasses in series per channel, fed in mono after a pre-delay line. Produces the wet
// signal only. Tuning constants are the classic 44.1 kHz values, scaled to the actual rate.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/dsp/VEffect.h"

namespace quillmark::dsp {

namespace tuning {
inline constexpr int kCombCount = 8;
inline constexpr int kAllpassCount = 4;
inline constexpr double kReferenceRate = 44100.0;  // rate the lengths below assume
inline constexpr std::array<uint32_t, kCombCount> kCombLengths = {1116, 1188, 1277, 1356,
                                                                  1422, 1491, 1557, 1617};
inline constexpr std::array<uint32_t, kAllpassCount> kAllpassLengths = {556, 441, 341, 225};
inline constexpr uint32_t kStereoSpread = 23;       // extra samples on the right channel
inline constexpr double kPreDelayLineSeconds = 0.21;
inline constexpr uint32_t kMinPreDelayLine = 8;
inline constexpr float kMaxPreDelayMs = 200.0f;
inline constexpr float kFixedInputGain = 0.015f;
inline constexpr float kScaleWet = 3.0f;
inline constexpr float kScaleDamping = 0.4f;
inline constexpr float kScaleRoom = 0.28f;
inline constexpr float kOffsetRoom = 0.7f;
inline constexpr float kAllpassFeedback = 0.5f;
inline constexpr float kDenormalLimit = 1e-30f;
}  // namespace tuning

// Values this small are flushed so a dying tail never reaches the slow subnormal range.
inline float FlushDenormal(float v) { return std::fabs(v) < tuning::kDenormalLimit ? 0.0f : v; }

struct CombFilter {
    std::vector<float> buffer;
    uint32_t index = 0;
    float filterStore = 0.0f;

    float Step(float x, float damp, float damp1, float feedback) {
        if (buffer.empty()) return 0.0f;
        const float y = buffer[index];
        filterStore = FlushDenormal(y * damp1 + filterStore * damp);
        buffer[index] = FlushDenormal(x + filterStore * feedback);
        if (++index == buffer.size()) index = 0;
        return y;
    }
};

struct AllpassFilter {
    std::vector<float> buffer;
    uint32_t index = 0;

    float Step(float x) {
        if (buffer.empty()) return 0.0f;
        const float y = buffer[index];
        buffer[index] = FlushDenormal(y * tuning::kAllpassFeedback + x);
        if (++index == buffer.size()) index = 0;
        return y - x;
    }
};

class Plate70Reverb final : public VEffect {
public:
    Plate70Reverb() { Recompute(); }

    void Prepare(double sampleRate) override;
    void Reset() override;
    StereoFrame Process(float left, float right) override { return Step(left, right); }

    // Processes a run of frames with the same arithmetic as calling Process per frame, filter
    // by filter over the block instead of frame by frame. Input and output may be the same arrays.
    void ProcessBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                      uint32_t frames);

    void SetWet(float value);
    void SetRoomSize(float value);
    void SetDamping(float value);
    void SetWidth(float value);
    void SetPreDelay(float ms);
    // Sets the four sound parameters and the wet level, recomputing once.
    void SetAll(float roomSize, float damping, float width, float preDelayMs, float wet);

    double SampleRate() const { return sampleRate_; }
    float Wet() const { return wet_; }
    float RoomSize() const { return roomSize_; }
    float Damping() const { return damping_; }
    float Width() const { return width_; }
    float PreDelayMs() const { return preDelayMs_; }
    float Feedback() const { return feedback_; }
    float Damp() const { return damp_; }
    float Wet1() const { return wet1_; }
    float Wet2() const { return wet2_; }
    uint32_t CombLength(int channel, int comb) const {
        return static_cast<uint32_t>(combs_[channel][comb].buffer.size());
    }
    uint32_t AllpassLength(int channel, int allpass) const {
        return static_cast<uint32_t>(allpasses_[channel][allpass].buffer.size());
    }
    uint32_t PreDelayLength() const { return static_cast<uint32_t>(preDelayLeft_.size()); }

private:
    static constexpr uint32_t kMaxBlockFrames = 512;
    static constexpr int kCombsPerRun = 4;  // independent filter states to overlap their latency

    void Recompute();
    uint32_t PreDelayFrames() const;
    uint32_t ShortestComb() const;
    static constexpr int kCombGroups = 2 * tuning::kCombCount / kCombsPerRun;
    void RunCombs(CombFilter* const (&groups)[kCombGroups], const float* x, float* const (&sums)[kCombGroups],
                  uint32_t frames) const;
    static void RunAllpass(AllpassFilter& allpass, float* v, uint32_t frames);

    StereoFrame Step(float inLeft, float inRight) {
        float dL = inLeft;
        float dR = inRight;
        const uint32_t n = static_cast<uint32_t>(preDelayLeft_.size());
        if (n != 0) {
            const uint32_t delay = PreDelayFrames();
            preDelayLeft_[preDelayWrite_] = inLeft;
            preDelayRight_[preDelayWrite_] = inRight;
            uint32_t read = preDelayWrite_ + n - delay;
            if (read >= n) read -= n;
            dL = preDelayLeft_[read];
            dR = preDelayRight_[read];
            if (++preDelayWrite_ == n) preDelayWrite_ = 0;
        }
        const float x = (dL + dR) * inputGain_;
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int i = 0; i < tuning::kCombCount; ++i) {
            sumL += combs_[0][i].Step(x, damp_, damp1_, feedback_);
        }
        for (int i = 0; i < tuning::kCombCount; ++i) {
            sumR += combs_[1][i].Step(x, damp_, damp1_, feedback_);
        }
        for (int k = 0; k < tuning::kAllpassCount; ++k) sumL = allpasses_[0][k].Step(sumL);
        for (int k = 0; k < tuning::kAllpassCount; ++k) sumR = allpasses_[1][k].Step(sumR);
        return {sumL * wet1_ + sumR * wet2_, sumR * wet1_ + sumL * wet2_};
    }

    double sampleRate_ = tuning::kReferenceRate;
    std::array<std::array<CombFilter, tuning::kCombCount>, 2> combs_{};
    std::array<std::array<AllpassFilter, tuning::kAllpassCount>, 2> allpasses_{};
    std::vector<float> preDelayLeft_;
    std::vector<float> preDelayRight_;
    uint32_t preDelayWrite_ = 0;

    float roomSize_ = 0.5f;
    float damping_ = 0.5f;
    float wet_ = 1.0f;
    float width_ = 1.0f;
    float preDelayMs_ = 0.0f;

    float inputGain_ = tuning::kFixedInputGain;
    float damp_ = 0.2f;
    float damp1_ = 0.8f;
    float feedback_ = 0.84f;
    float wet1_ = 3.0f;
    float wet2_ = 0.0f;
};

}  // namespace quillmark::dsp
