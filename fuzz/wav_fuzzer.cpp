// The WAV reader's three entry points agree on every block: DecodeWav, OpenWavStream with
// DecodeWavFrames (plain and even/odd targets), and the engine's LoadSample, which must play
// exactly as the decoded sample does. Every decoded value is finite and within -1..1, and
// what follows the frames before silence is +0.0.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/WavDecoder.h"
#include "fuzz/FuzzCheck.h"

namespace {

using quillmark::AudioEngine;

// Targets start out as NaN, so a frame the decoder skips cannot pass for silence.
std::vector<float> Poisoned(std::size_t n) { return std::vector<float>(n, std::numeric_limits<float>::quiet_NaN()); }

// Comparing bits, not values, makes a leftover NaN or a 0.0 against -0.0 count as a difference.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Both engines get the same settings and the same trigger before rendering, so the samples are the
// only thing that can make their output differ. The buffer holds two values per frame, 2048 for
// 1024 frames.
std::vector<int16_t> Play(AudioEngine& engine, uint32_t frames) {
    engine.SetAutoStop(false, 0.0f, 0, 0);
    engine.SetReverbEnabled(false);
    engine.TriggerVoice(0, 1.0f);
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    engine.RenderBlock(out.data(), frames);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto sample = quillmark::DecodeWav(data, size);
    const auto stream = quillmark::OpenWavStream(data, size);
    AudioEngine loaded;
    const int32_t index = loaded.LoadSample(data, size);
    FUZZ_CHECK(sample.has_value() == stream.has_value());
    FUZZ_CHECK((index == 0) == sample.has_value());
    FUZZ_CHECK(index == 0 || index == -1);
    if (!sample) {
        FUZZ_CHECK(loaded.SampleCount() == 0);
        return 0;
    }

    const std::size_t frames = sample->FrameCount();
    FUZZ_CHECK(frames == stream->frames && frames >= 1);
    FUZZ_CHECK(sample->left.size() == frames && sample->right.size() == frames);
    FUZZ_CHECK(sample->sampleRate == stream->sampleRate && sample->sampleRate != 0);
    for (const auto* channel : {&sample->left, &sample->right}) {
        for (float v : *channel) FUZZ_CHECK(std::isfinite(v) && v >= -1.0f && v <= 1.0f);
    }
    FUZZ_CHECK(stream->data >= data && stream->data + frames * stream->channels * (stream->bitsPerSample / 8u) <= data + size);

    std::vector<float> left = Poisoned(frames), right = Poisoned(frames);
    quillmark::DecodeWavFrames(*stream, {{left.data(), left.data()}, 0, 0}, {{right.data(), right.data()}, 0, 0});
    FUZZ_CHECK(SameBits(left, sample->left) && SameBits(right, sample->right));

    std::vector<float> halves[2][2] = {{Poisoned((frames + 1) / 2), Poisoned(frames / 2)},
                                       {Poisoned((frames + 1) / 2), Poisoned(frames / 2)}};
    quillmark::DecodeWavFrames(*stream, {{halves[0][0].data(), halves[0][1].data()}, 1, 1},
                               {{halves[1][0].data(), halves[1][1].data()}, 1, 1});
    for (std::size_t k = 0; k < frames; ++k) {
        FUZZ_CHECK(std::memcmp(&halves[0][k & 1][k >> 1], &sample->left[k], sizeof(float)) == 0);
        FUZZ_CHECK(std::memcmp(&halves[1][k & 1][k >> 1], &sample->right[k], sizeof(float)) == 0);
    }

    // Everything after the frames before silence decodes as +0.0, and the last of them has a
    // byte that is not 0; the store trims no more from the bytes than from the decoded values.
    static std::vector<std::pair<const uint8_t*, std::size_t>> passed;
    passed.clear();
    const std::size_t heard = quillmark::FramesBeforeSilence(
        *stream, [](const uint8_t* bytes, std::size_t count) { passed.emplace_back(bytes, count); });
    FUZZ_CHECK(heard == quillmark::FramesBeforeSilence(*stream));
    FUZZ_CHECK(heard <= frames);
    // What the search hands back is the data's silent tail, stretch after stretch from its end.
    const uint8_t* tail = stream->data + frames * stream->channels * (stream->bitsPerSample / 8u);
    for (const auto& [bytes, count] : passed) {
        FUZZ_CHECK(bytes >= stream->data && bytes + count == tail);
        for (std::size_t b = 0; b < count; ++b) FUZZ_CHECK(bytes[b] == 0);
        tail = bytes;
    }
    for (std::size_t k = heard; k < frames; ++k) {
        const float zero = 0.0f;
        FUZZ_CHECK(std::memcmp(&sample->left[k], &zero, sizeof zero) == 0);
        FUZZ_CHECK(std::memcmp(&sample->right[k], &zero, sizeof zero) == 0);
    }
    if (heard > 0) {
        const std::size_t frameBytes = stream->channels * static_cast<std::size_t>(stream->bitsPerSample / 8u);
        const uint8_t* last = stream->data + (heard - 1) * frameBytes;
        bool sounding = false;
        for (std::size_t b = 0; b < frameBytes; ++b) sounding |= last[b] != 0;
        FUZZ_CHECK(sounding);
    }

    AudioEngine added;
    FUZZ_CHECK(added.AddSample(*sample) == 0);
    FUZZ_CHECK(loaded.SampleStoreBytes() >= added.SampleStoreBytes());
    const uint32_t played = static_cast<uint32_t>(std::min<std::size_t>(frames, 1024));
    FUZZ_CHECK(Play(loaded, played) == Play(added, played));
    return 0;
}
