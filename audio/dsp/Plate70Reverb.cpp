/*
 * Turns stereo input into a wet stereo tail, either frame by frame through the header's Step or a
 * block at a time through ProcessBlock. A block passes through whole stages in turn: the pre-delay
 * folds it to mono, RunCombs adds the combs into one sum per channel, RunAllpass filters each sum
 * in place, and the width gains mix the two sums. Both routes use the same buffers, indexes and
 * filter stores, so calls to them can be mixed freely. Prepare has to run before any sound comes
 * out, since until then the delay lines are empty and the output is silence. The setters store
 * clamped parameters and derive the gains from them without touching the tail.
 */
#include "audio/dsp/Plate70Reverb.h"

#include <algorithm>

#include "audio/dsp/Lanes.h"

namespace quillmark::dsp {

namespace {

// NaN fails both comparisons and comes out as 0, so it cannot reach the gains through a setter
// that clamps here.
float Clamp01(float v) { return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f); }

// Delay length at rate r (whole Hz) for a length tuned at the reference rate; at least 1.
uint32_t ScaledLength(uint64_t rate, uint32_t referenceLength) {
    // The product is taken in 64 bits before the division, which truncates: 48000 * 1116 / 44100
    // gives 1214.
    const uint64_t length = rate * referenceLength / static_cast<uint64_t>(tuning::kReferenceRate);
    // A length of 0 would leave RunAllpass with runs of no frames, and its loop would never end.
    return static_cast<uint32_t>(std::max<uint64_t>(length, 1));
}

void ResizeCleared(std::vector<float>& buffer, uint32_t length) {
    buffer.assign(length, 0.0f);
}

}  // namespace

void Plate70Reverb::Prepare(double sampleRate) {
    sampleRate_ = std::max(sampleRate, 1.0);
    // A fraction of a hertz is dropped for the comb and allpass lengths; the pre-delay below uses
    // the full rate.
    const auto rate = static_cast<uint64_t>(sampleRate_);
    for (int i = 0; i < tuning::kCombCount; ++i) {
        ResizeCleared(combs_[0][i].buffer, ScaledLength(rate, tuning::kCombLengths[i]));
        // The spread is added before scaling, so it grows with the rate. The unequal lengths make
        // the two channels differ although both are fed the same mono signal.
        ResizeCleared(combs_[1][i].buffer,
                      ScaledLength(rate, tuning::kCombLengths[i] + tuning::kStereoSpread));
    }
    for (int k = 0; k < tuning::kAllpassCount; ++k) {
        ResizeCleared(allpasses_[0][k].buffer, ScaledLength(rate, tuning::kAllpassLengths[k]));
        ResizeCleared(allpasses_[1][k].buffer,
                      ScaledLength(rate, tuning::kAllpassLengths[k] + tuning::kStereoSpread));
    }
    // The line is a little longer than the largest pre-delay: at 48 kHz about 10080 frames against
    // 9600. The minimum keeps it from being empty at very low rates.
    const auto preDelay = std::max(static_cast<uint32_t>(sampleRate_ * tuning::kPreDelayLineSeconds),
                                   tuning::kMinPreDelayLine);
    ResizeCleared(preDelayLeft_, preDelay);
    ResizeCleared(preDelayRight_, preDelay);
    // The buffers are already zero, but the indexes are not: one left from a longer line could
    // point past the end of a shorter one.
    Reset();
    Recompute();
}

void Plate70Reverb::Reset() {
    for (auto& channel : combs_) {
        for (auto& comb : channel) {
            std::fill(comb.buffer.begin(), comb.buffer.end(), 0.0f);
            comb.index = 0;
            // The store is fed back into the line, so a value left here would sound again from a
            // cleared buffer.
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

namespace {

Lanes FlushDenormals(Lanes v) {
    // The choice is made lane by lane and has to match the scalar FlushDenormal, or block and
    // per-frame output would drift apart.
    return Magnitude(v) < tuning::kDenormalLimit ? Lanes{} : v;
}

// Turns four rows of four into four columns of four.
void Transpose(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
    // Indexes 0 to 3 pick from the first argument and 4 to 7 from the second, so ab0 is a0 b0 a1
    // b1 and ab1 is a2 b2 a3 b3. Joining the halves with those of c and d gives a0 b0 c0 d0 as the
    // first result. Applying the function twice restores the input, which RunCombs relies on.
    const Lanes ab0 = Shuffle<0, 4, 1, 5>(a, b);
    const Lanes ab1 = Shuffle<2, 6, 3, 7>(a, b);
    const Lanes cd0 = Shuffle<0, 4, 1, 5>(c, d);
    const Lanes cd1 = Shuffle<2, 6, 3, 7>(c, d);
    a = Shuffle<0, 1, 4, 5>(ab0, cd0);
    b = Shuffle<2, 3, 6, 7>(ab0, cd0);
    c = Shuffle<0, 1, 4, 5>(ab1, cd1);
    d = Shuffle<2, 3, 6, 7>(ab1, cd1);
}

}  // namespace

// Runs every comb over one block, four side by side in each vector and the groups of four
// interleaved, so the groups' filter chains overlap their latency. Each frame's outputs are
// added into the group's sum[] in comb order, the groups sharing a sum in group order. A comb
// longer than the block reads only values written before the block, so its reads and writes
// walk straight through the buffer and can be taken four frames at a time; only the wraps
// split the walk.
void Plate70Reverb::RunCombs(CombFilter* const (&groups)[kCombGroups], const float* x,
                             float* const (&sums)[kCombGroups], uint32_t frames) const {
    static_assert(kCombsPerRun == 4, "one comb per vector lane");
    constexpr int G = kCombGroups;
    float* buffer[G][4];
    float* end[G][4];
    Lanes store[G];
    for (int g = 0; g < G; ++g) {
        for (int c = 0; c < 4; ++c) {
            // These pointers stand in for the indexes during the block and are turned back into
            // indexes at the end, so no buffer may be resized meanwhile.
            buffer[g][c] = groups[g][c].buffer.data() + groups[g][c].index;
            end[g][c] = groups[g][c].buffer.data() + groups[g][c].buffer.size();
        }
        store[g] = Lanes{groups[g][0].filterStore, groups[g][1].filterStore, groups[g][2].filterStore,
                         groups[g][3].filterStore};
    }
    const Lanes damp = Broadcast(damp_), damp1 = Broadcast(damp1_), feedback = Broadcast(feedback_);

    // One frame of a group's four filters; y holds this frame's output of each comb.
    auto stepFrame = [&](Lanes& groupStore, Lanes y, float input) {
        // The store is updated first and the new value is fed back, as in CombFilter::Step. Each
        // frame needs the store of the frame before, so the lanes hold four combs rather than four
        // frames.
        groupStore = FlushDenormals(y * damp1 + groupStore * damp);
        return FlushDenormals(input + groupStore * feedback);
    };

    uint32_t f = 0;
    while (f < frames) {
        // The run is the longest stretch in which no comb reaches its end. A comb at index 1000 of
        // 1214 limits it to 214 frames: 53 groups of four, then two single frames. It is at least
        // 1, because a pointer at its end has already been wrapped.
        uint32_t run = frames - f;
        for (int g = 0; g < G; ++g) {
            for (int c = 0; c < 4; ++c) run = std::min(run, static_cast<uint32_t>(end[g][c] - buffer[g][c]));
        }
        uint32_t k = 0;
        for (; k + 4 <= run; k += 4) {
            Lanes y[G][4];
            for (int g = 0; g < G; ++g) {
                for (int c = 0; c < 4; ++c) y[g][c] = LoadLanes(buffer[g][c] + k);
                float* const sum = sums[g] + f + k;
                // Float addition rounds differently in another order, so the brackets keep the
                // order of the per-frame path. This must come before the transpose, while each
                // vector still holds one comb.
                StoreLanes(sum, (((LoadLanes(sum) + y[g][0]) + y[g][1]) + y[g][2]) + y[g][3]);
                Transpose(y[g][0], y[g][1], y[g][2], y[g][3]);  // now one frame per vector
            }
            // Frames go strictly in time order because store carries over from one to the next.
            for (int i = 0; i < 4; ++i) {
                for (int g = 0; g < G; ++g) y[g][i] = stepFrame(store[g], y[g][i], x[f + k + i]);
            }
            for (int g = 0; g < G; ++g) {
                Transpose(y[g][0], y[g][1], y[g][2], y[g][3]);  // back to one comb per vector
                for (int c = 0; c < 4; ++c) StoreLanes(buffer[g][c] + k, y[g][c]);
            }
        }
        for (; k < run; ++k) {
            for (int g = 0; g < G; ++g) {
                const Lanes y = {buffer[g][0][k], buffer[g][1][k], buffer[g][2][k], buffer[g][3][k]};
                float& sum = sums[g][f + k];
                sum = (((sum + y[0]) + y[1]) + y[2]) + y[3];
                const Lanes v = stepFrame(store[g], y, x[f + k]);
                for (int c = 0; c < 4; ++c) buffer[g][c][k] = v[c];
            }
        }
        for (int g = 0; g < G; ++g) {
            for (int c = 0; c < 4; ++c) {
                buffer[g][c] += run;
                // Equality is enough, since a run stops exactly at the nearest end and never
                // passes it.
                if (buffer[g][c] == end[g][c]) buffer[g][c] = groups[g][c].buffer.data();
            }
        }
        f += run;
    }
    for (int g = 0; g < G; ++g) {
        for (int c = 0; c < 4; ++c) {
            groups[g][c].index = static_cast<uint32_t>(buffer[g][c] - groups[g][c].buffer.data());
            groups[g][c].filterStore = store[g][c];
        }
    }
}

// One allpass over a block, in place. A frame reads what was written `length` frames earlier,
// so four neighbouring frames are independent whenever the line is at least four long.
void Plate70Reverb::RunAllpass(AllpassFilter& allpass, float* v, uint32_t frames) {
    float* const start = allpass.buffer.data();
    float* const end = start + allpass.buffer.size();
    float* buffer = start + allpass.index;
    const bool byFour = allpass.buffer.size() >= 4;
    const Lanes feedback = Broadcast(tuning::kAllpassFeedback);
    uint32_t f = 0;
    while (f < frames) {
        // The line may be shorter than the block. At 48 kHz the shortest left one has 244 frames,
        // so from index 0 a block of 512 is split into 244, 244 and 24, and each later run reads
        // what the one before it wrote.
        const uint32_t run = std::min(frames - f, static_cast<uint32_t>(end - buffer));
        uint32_t k = 0;
        for (; byFour && k + 4 <= run; k += 4) {
            const Lanes y = LoadLanes(buffer + k);
            const Lanes in = LoadLanes(v + f + k);
            StoreLanes(buffer + k, FlushDenormals(y * feedback + in));
            StoreLanes(v + f + k, y - in);
        }
        for (; k < run; ++k) {
            const float y = buffer[k];
            // The line takes the input sample, so it must be written before the next statement
            // replaces that sample with the output.
            buffer[k] = FlushDenormal(y * tuning::kAllpassFeedback + v[f + k]);
            v[f + k] = y - v[f + k];
        }
        buffer += run;
        if (buffer == end) buffer = start;
        f += run;
    }
    allpass.index = static_cast<uint32_t>(buffer - start);
}

void Plate70Reverb::ProcessBlock(const float* inLeft, const float* inRight, float* outLeft,
                                 float* outRight, uint32_t frames) {
    // The work arrays on the stack hold kMaxBlockFrames, so longer input is cut up: 1200 frames
    // become 512, 512 and 176.
    while (frames > kMaxBlockFrames) {
        ProcessBlock(inLeft, inRight, outLeft, outRight, kMaxBlockFrames);
        inLeft += kMaxBlockFrames;
        inRight += kMaxBlockFrames;
        outLeft += kMaxBlockFrames;
        outRight += kMaxBlockFrames;
        frames -= kMaxBlockFrames;
    }
    // RunCombs needs every comb to be at least as long as the block. At 8 kHz the shortest has 202
    // frames, so a block of 512 goes frame by frame. Unprepared lines also take this way, because
    // PreDelayFrames cannot work on an empty one.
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
        // Writing before reading lets a delay of 0 return the current frame.
        preDelayLeft_[write] = inLeft[f];
        preDelayRight_[write] = inRight[f];
        // Adding the length first keeps the unsigned value from going below zero. With length
        // 10080 and delay 240, write 2 reads 9842, and write 300 gives 10140, which wraps to 60.
        uint32_t read = write + preLength - delay;
        if (read >= preLength) read -= preLength;
        x[f] = (preDelayLeft_[read] + preDelayRight_[read]) * inputGain_;
        if (++write == preLength) write = 0;
    }
    preDelayWrite_ = write;

    float sum[2][kMaxBlockFrames];
    CombFilter* groups[kCombGroups];
    float* sums[kCombGroups];
    for (int g = 0; g < kCombGroups; ++g) {
        // Groups 0 and 1 are the left combs from 0 and from 4, groups 2 and 3 the same on the
        // right. Two groups therefore share each sum.
        const int ch = g * kCombsPerRun / tuning::kCombCount;
        groups[g] = &combs_[ch][g * kCombsPerRun % tuning::kCombCount];
        sums[g] = sum[ch];
    }
    // RunCombs adds to the sums, so they have to start at zero.
    for (int ch = 0; ch < 2; ++ch) std::fill_n(sum[ch], frames, 0.0f);
    RunCombs(groups, x, sums, frames);
    for (int ch = 0; ch < 2; ++ch) {
        for (AllpassFilter& allpass : allpasses_[ch]) RunAllpass(allpass, sum[ch], frames);
    }
    // Outputs are written only after all input has been consumed into x, which is what allows the
    // same arrays for both.
    for (uint32_t f = 0; f < frames; ++f) {
        outLeft[f] = sum[0][f] * wet1_ + sum[1][f] * wet2_;
        outRight[f] = sum[1][f] * wet1_ + sum[0][f] * wet2_;
    }
}

// Returns 0 before Prepare, when every comb is empty.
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
    // No Recompute is needed, as PreDelayFrames reads this value afresh for each block or single
    // frame. NaN becomes 0.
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
    // The two weights add up to 1, so damping dulls the tail without raising the loop gain.
    damp1_ = 1.0f - damp_;
    // Room size 0 to 1 maps to 0.7 to 0.98; staying below 1 is what makes the tail die away.
    feedback_ = roomSize_ * tuning::kScaleRoom + tuning::kOffsetRoom;
    // At full wet, width 1 gives 3 and 0, keeping the channels apart, while width 0 gives 1.5 and
    // 1.5, so both outputs are equal.
    wet1_ = wet_ * tuning::kScaleWet * 0.5f * (1.0f + width_);
    wet2_ = wet_ * tuning::kScaleWet * 0.5f * (1.0f - width_);
}

uint32_t Plate70Reverb::PreDelayFrames() const {
    // The line must not be empty, or the subtraction wraps around; both callers check first. The
    // limit keeps the read position within the line, and the fraction of a frame is dropped.
    const float limit = static_cast<float>(preDelayLeft_.size() - 1);
    float d = static_cast<float>(sampleRate_) * preDelayMs_ * 0.001f;
    d = d < 0.0f ? 0.0f : std::min(d, limit);
    return static_cast<uint32_t>(d);
}

}  // namespace quillmark::dsp
