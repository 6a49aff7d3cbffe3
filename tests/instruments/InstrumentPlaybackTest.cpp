// The generated files as the mixer plays them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/instruments/GeneratedInstruments.h"
#include "audio/AudioEngine.h"
#include "audio/Instruments.h"

namespace quillmark::testing {
namespace {

// The ten-second files end in a second of zeros so that silence detection frees their
// voice before it plays out; a voice held to the end would keep its slot for ten seconds.
TEST(InstrumentPlayback, SilenceDetectionFreesEveryLongVoiceBeforeTheFileEnds) {
    auto engine = std::make_unique<AudioEngine>();
    engine->SetAutoStop(true, 0.00001f, 100, 50);
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        ASSERT_EQ(engine->LoadSample(g.bytes.data(), g.bytes.size()), g.number) << g.fileName;
    }
    std::vector<int16_t> block(2 * kBlockFrames);
    for (const GeneratedInstrument& g : GeneratedInstruments()) {
        if (g.sample.FrameCount() != 960000) continue;
        SCOPED_TRACE(g.fileName);
        engine->TriggerVoice(g.number, 1.0f);
        const uint32_t limit = static_cast<uint32_t>(9.2 * kOutputRate / kBlockFrames);
        uint32_t blocks = 0;
        while (engine->ActiveVoiceCount() > 0 && blocks < limit) {
            engine->RenderBlock(block.data(), kBlockFrames);
            ++blocks;
        }
        EXPECT_EQ(engine->ActiveVoiceCount(), 0);
        engine->RequestStopAll();
        engine->RenderBlock(block.data(), kBlockFrames);
    }
}

}  // namespace
}  // namespace quillmark::testing
