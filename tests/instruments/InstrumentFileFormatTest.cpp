#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/instruments/GeneratedInstruments.h"
#include "audio/Instruments.h"

namespace quillmark::testing {
namespace {

uint32_t Le(const std::vector<uint8_t>& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[at + k];
    return v;
}

bool Tag(const std::vector<uint8_t>& b, std::size_t at, const char* tag) { return std::memcmp(&b[at], tag, 4) == 0; }

TEST(InstrumentFileFormat, EveryFileHasThePlain44BytePcmHeaderAndItsExactLength) {
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        SCOPED_TRACE(g.fileName);
        const uint32_t frames = InstrumentFrameCounts[g.number];
        ASSERT_EQ(g.bytes.size(), 44u + 6u * frames);  // 5 760 044 or 279 044 bytes
        EXPECT_TRUE(Tag(g.bytes, 0, "RIFF"));
        EXPECT_EQ(Le(g.bytes, 4, 4), g.bytes.size() - 8);
        EXPECT_TRUE(Tag(g.bytes, 8, "WAVE"));
        EXPECT_TRUE(Tag(g.bytes, 12, "fmt "));
        EXPECT_EQ(Le(g.bytes, 16, 4), 16u);
        EXPECT_EQ(Le(g.bytes, 20, 2), 1u);  // integer PCM, not the extensible form
        EXPECT_EQ(Le(g.bytes, 22, 2), 2u);
        EXPECT_EQ(Le(g.bytes, 24, 4), 96000u);
        EXPECT_EQ(Le(g.bytes, 28, 4), 96000u * 6u);
        EXPECT_EQ(Le(g.bytes, 32, 2), 6u);
        EXPECT_EQ(Le(g.bytes, 34, 2), 24u);
        EXPECT_TRUE(Tag(g.bytes, 36, "data"));
        EXPECT_EQ(Le(g.bytes, 40, 4), 6u * frames);

        ASSERT_TRUE(g.decoded);
        EXPECT_EQ(g.sample.sampleRate, 96000u);
        EXPECT_EQ(g.sample.FrameCount(), frames);
    }
}

// Silence detection frees a voice only after 100 ms at or below 0.00001, and a short file
// that stops on a non-zero value clicks; both ask for exact zeros at the end, reached
// without a step.
TEST(InstrumentFileFormat, TailsAreExactDigitalSilence) {
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        SCOPED_TRACE(g.fileName);
        ASSERT_TRUE(g.decoded);
        const std::size_t n = g.sample.FrameCount();
        const std::size_t silent = n == 960000 ? 96000 : 480;  // the last second, or the last 5 ms
        const auto nonZero = [](float v) { return v != 0.0f; };
        EXPECT_TRUE(std::none_of(g.sample.left.end() - silent, g.sample.left.end(), nonZero));
        EXPECT_TRUE(std::none_of(g.sample.right.end() - silent, g.sample.right.end(), nonZero));

        const std::size_t sounding = measures::SoundingFrames(g.View());
        ASSERT_GT(sounding, 480u);
        float last = 0.0f, peak = 0.0f;
        for (std::size_t i = 0; i < sounding; ++i) {
            const float v = std::max(std::fabs(g.sample.left[i]), std::fabs(g.sample.right[i]));
            peak = std::max(peak, v);
            if (i >= sounding - 480) last = std::max(last, v);
        }
        EXPECT_LT(last, 1e-3f * peak);  // the 5 ms before the zeros are 60 dB down
    }
}

}  // namespace
}  // namespace quillmark::testing
