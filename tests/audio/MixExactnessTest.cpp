// The engine mixes voice by voice over a block; this pins it to the plain frame-by-frame
// mix, voices summed in slot order, so any loop reordering keeps the output bit-identical.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/AudioEngine.h"
#include "tests/audio/SampleFixtures.h"

namespace quillmark {
namespace {

// Deterministic pseudo-random numbers (xorshift), so the scenario is the same every run.
struct Rng {
    // Must not start at zero: xorshift maps zero to zero and would repeat it forever.
    uint64_t state;
    uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    float Uniform(float lo, float hi) {
        // Takes the top 24 bits, which a float holds exactly, and divides by 2^24: with the range
        // 0 to 1, bits of 8 388 608 give 0.5.
        return lo + (hi - lo) * static_cast<float>(Next() >> 40) / static_cast<float>(1 << 24);
    }
};

// The mixing rules written out frame by frame, over its own copy of everything.
struct ReferenceMixer {
    std::vector<SampleData> samples;
    std::array<Voice, kVoiceCount> voices{};
    std::array<float, kSendCount> sends{};
    dsp::Plate70Reverb reverb;
    float returnLevel = 0.0f;
    float masterGain = 1.0f;
    bool reverbEnabled = false;
    uint32_t outputRate = 48000;
    bool autoStop = true;
    uint64_t frame = 0;  // the next frame rendered

    // A voice starts at startFrame, or at the next frame when that has passed.
    void Trigger(int32_t index, float gain, uint64_t startFrame = 0) {
        if (index < 0 || static_cast<std::size_t>(index) >= samples.size()) return;
        // Takes the first free slot, or slot 0 when all are busy. The choice also matters for
        // bit-exactness: voices are summed in slot order, and the result of float addition depends
        // on that order.
        auto it = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.active; });
        Voice& v = it != voices.end() ? *it : voices[0];
        // A negative gain becomes 0, yet the voice still takes up a slot and so affects where
        // later triggers land.
        v = Voice{index, 0.0, std::max(gain, 0.0f), true, 0, 0, std::max(startFrame, frame)};
    }

    void Render(int16_t* out, uint32_t frames) {
        const uint32_t minimumAge = std::max<uint32_t>(outputRate * 50 / 1000, 1);
        const uint32_t minimumSilence = std::max<uint32_t>(outputRate * 100 / 1000, 1);
        for (uint32_t f = 0; f < frames; ++f, ++frame) {
            float dryL = 0, dryR = 0, sendL = 0, sendR = 0;
            for (Voice& v : voices) {
                if (!v.active || v.sampleIndex < 0 || v.startFrame > frame) continue;
                const SampleData& s = samples[static_cast<std::size_t>(v.sampleIndex)];
                const uint64_t n = s.left.size();
                const auto i = static_cast<uint64_t>(v.position);
                if (i >= n) {
                    v.active = false;
                    continue;
                }
                const uint64_t j = std::min(i + 1, n - 1);
                const auto t = static_cast<float>(v.position - static_cast<double>(i));
                const float l = s.left[i] + (s.left[j] - s.left[i]) * t;
                const float r = s.right[i] + (s.right[j] - s.right[i]) * t;
                dryL += v.gain * l;
                dryR += v.gain * r;
                if (reverbEnabled && v.sampleIndex < kSendCount) {
                    sendL += sends[static_cast<std::size_t>(v.sampleIndex)] * (v.gain * l);
                    sendR += sends[static_cast<std::size_t>(v.sampleIndex)] * (v.gain * r);
                }
                if (autoStop) {
                    if (std::max(std::fabs(l), std::fabs(r)) <= 0.00001f) {
                        v.silentFrames += 1;
                    } else {
                        v.silentFrames = 0;
                    }
                    v.ageFrames += 1;
                    if (v.ageFrames >= minimumAge && v.silentFrames >= minimumSilence) {
                        v.active = false;
                        continue;
                    }
                }
                v.position += static_cast<double>(s.sampleRate) / static_cast<double>(outputRate);
            }
            if (reverbEnabled) {
                const dsp::StereoFrame wet = reverb.Process(sendL, sendR);
                dryL += returnLevel * wet.left;
                dryR += returnLevel * wet.right;
            }
            const float outL = std::clamp(masterGain * dryL, -1.0f, 1.0f);
            const float outR = std::clamp(masterGain * dryR, -1.0f, 1.0f);
            out[2 * f] = static_cast<int16_t>(outL * 32767.0);
            out[2 * f + 1] = static_cast<int16_t>(outR * 32767.0);
        }
    }
};

// A decaying noise burst with a quiet tail, so silence detection also takes part.
SampleData MakeBurst(Rng& rng, uint32_t rate, std::size_t frames) {
    std::vector<float> left(frames), right(frames);
    float envelope = 1.0f;
    for (std::size_t k = 0; k < frames; ++k) {
        // The noise peaks at 0.6 times the envelope, which sinks below the 0.00001 threshold after
        // about 22 000 frames. Of the test's samples only the last four, 23 000 to 30 500 frames
        // long, therefore have a tail that counts as silent throughout.
        left[k] = rng.Uniform(-0.6f, 0.6f) * envelope;
        right[k] = rng.Uniform(-0.6f, 0.6f) * envelope;
        envelope *= 0.9995f;
        if (envelope < 1e-6f) envelope = 0.0f;
    }
    return testing::MakeSample(rate, std::move(left), std::move(right));
}

TEST(MixExactness, VoiceByVoiceEqualsFrameByFrame) {
    for (const bool withReverb : {false, true}) {
        Rng rng{0x9E3779B97F4A7C15ull};
        AudioEngine engine;
        ReferenceMixer reference;
        engine.SetAutoStop(true, 0.00001f, 100, 50);
        engine.PrepareReverb(48000.0);
        reference.reverb.Prepare(48000.0);
        engine.ApplyReverbPreset(2);
        reference.reverb.SetAll(0.92f, 0.42f, 1.0f, 26.0f, 1.0f);
        reference.returnLevel = 0.34f;
        engine.SetReverbEnabled(withReverb);
        reference.reverbEnabled = withReverb;
        engine.SetMasterVolume(0.8f);
        reference.masterGain = 0.8f;

        const uint32_t rates[] = {96000, 48000, 44100, 22050};
        for (int s = 0; s < 12; ++s) {
            SampleData sample = MakeBurst(rng, rates[s % 4], 3000 + 2500 * static_cast<std::size_t>(s));
            reference.samples.push_back(sample);
            ASSERT_EQ(engine.AddSample(std::move(sample)), s);
            const float send = rng.Uniform(0.0f, 1.0f);
            engine.SetSend(static_cast<uint32_t>(s), send);
            reference.sends[static_cast<std::size_t>(s)] = send;
        }

        // Presses start on the next frame; steps of the timeline, at a tempo that changes every
        // block (up to a few steps a block), start mid-block among streamed voices. The score
        // changes every block too, so every instrument and gain comes up.
        engine.EditTimeline([](StepTimeline& t) { return StartTimeline(t); });
        std::vector<int16_t> got(1024), want(1024);
        int midBlockStarts = 0;
        for (int block = 0; block < 120; ++block) {
            const int triggers = static_cast<int>(rng.Next() % 5);
            for (int k = 0; k < triggers; ++k) {
                const auto index = static_cast<int32_t>(rng.Next() % 13);  // 12 = outside the store
                const float gain = rng.Uniform(-0.2f, 1.5f);
                engine.TriggerVoice(index, gain);
                reference.Trigger(index, gain);
            }
            StepScore score;
            for (std::size_t step = 0; step < kTimelineSteps; ++step) {
                score.counts[step] = static_cast<uint8_t>(rng.Next() % 4);  // enough to fill all 64 slots
                for (std::size_t h = 0; h < score.counts[step]; ++h) {
                    score.hits[step][h] = {static_cast<int32_t>(rng.Next() % 13), rng.Uniform(-0.2f, 1.5f)};
                }
            }
            const double bpm = rng.Uniform(200.0f, 3000.0f);
            engine.EditTimeline([&](StepTimeline& t) {
                t.score = score;
                SetTimelineTempo(t, bpm);
            });
            engine.RenderBlock(got.data(), 512);
            // The reference mixes up to the frame the timeline played each step at and only
            // then takes slots for its voices, as voices that ended meanwhile free theirs.
            const uint64_t blockStart = reference.frame;
            for (TimelineEvent e; engine.PopTimelineEvent(e);) {
                ASSERT_GE(e.frame, reference.frame);
                ASSERT_LT(e.frame, blockStart + 512);
                if (e.frame != blockStart) midBlockStarts += score.counts[e.step];
                reference.Render(want.data() + 2 * (reference.frame - blockStart),
                                 static_cast<uint32_t>(e.frame - reference.frame));
                for (std::size_t h = 0; h < score.counts[e.step]; ++h) {
                    reference.Trigger(score.hits[e.step][h].sample, score.hits[e.step][h].gain, e.frame);
                }
            }
            reference.Render(want.data() + 2 * (reference.frame - blockStart),
                             static_cast<uint32_t>(blockStart + 512 - reference.frame));
            ASSERT_EQ(got, want) << "block " << block << (withReverb ? " with" : " without")
                                 << " reverb";
        }
        EXPECT_GT(midBlockStarts, 100);
    }
}

// The store keeps a sample only up to its last frame that is not +0.0; the rest must still
// play as the zeros it was, for exactly as long, on the streamed path (a voice's chunk running
// into the silence or starting inside it) and on the interpolating one. Without silence
// detection every voice plays its silence through, so the voice counts show the lengths.
TEST(MixExactness, SilentEndsPlayAsTheZerosTheyWere) {
    struct Case {
        bool autoStop;
        bool reverb;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, true}}) {
        Rng rng{0xD1B54A32D192ED03ull};
        AudioEngine engine;
        ReferenceMixer reference;
        engine.SetAutoStop(c.autoStop, 0.00001f, 100, 50);
        reference.autoStop = c.autoStop;
        engine.PrepareReverb(48000.0);
        reference.reverb.Prepare(48000.0);
        engine.ApplyReverbPreset(2);
        reference.reverb.SetAll(0.92f, 0.42f, 1.0f, 26.0f, 1.0f);
        reference.returnLevel = 0.34f;
        engine.SetReverbEnabled(c.reverb);
        reference.reverbEnabled = c.reverb;

        const uint32_t rates[] = {96000, 48000, 44100, 22050};
        for (int s = 0; s < 8; ++s) {
            // Sound of an odd or even length, with zeros inside it, then a long silence; one
            // ends its sound on -0.0, which is not silence to the store; one is silent throughout.
            const std::size_t sound = s == 7 ? 0 : 700 + 1301 * static_cast<std::size_t>(s);
            const std::size_t frames = sound + 9000 + 517 * static_cast<std::size_t>(s);
            std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
            for (std::size_t k = 0; k < sound; ++k) {
                if (k % 97 < 5) continue;
                left[k] = rng.Uniform(-0.6f, 0.6f);
                right[k] = rng.Uniform(-0.6f, 0.6f);
            }
            if (s == 3) right[sound] = -0.0f;
            SampleData sample = testing::MakeSample(rates[s % 4], std::move(left), std::move(right));
            reference.samples.push_back(sample);
            ASSERT_EQ(engine.AddSample(std::move(sample)), s);
            const float send = rng.Uniform(0.0f, 1.0f);
            engine.SetSend(static_cast<uint32_t>(s), send);
            reference.sends[static_cast<std::size_t>(s)] = send;
        }

        std::vector<int16_t> got(1024), want(1024);
        for (int block = 0; block < 160; ++block) {
            for (int k = static_cast<int>(rng.Next() % 3); k > 0; --k) {
                const auto index = static_cast<int32_t>(rng.Next() % 8);
                const float gain = rng.Uniform(0.1f, 1.5f);
                engine.TriggerVoice(index, gain);
                reference.Trigger(index, gain);
            }
            // Odd lengths, so chunks start on odd frames of the samples too.
            const auto frames = static_cast<uint32_t>(1 + rng.Next() % 512);
            engine.RenderBlock(got.data(), frames);
            reference.Render(want.data(), frames);
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + 2 * frames, want.begin()))
                << "block " << block << (c.autoStop ? " with" : " without") << " silence detection";
            const auto playing = std::count_if(reference.voices.begin(), reference.voices.end(),
                                               [](const Voice& v) { return v.active; });
            ASSERT_EQ(engine.ActiveVoiceCount(), playing) << "block " << block;
        }
    }
}

}  // namespace
}  // namespace quillmark
