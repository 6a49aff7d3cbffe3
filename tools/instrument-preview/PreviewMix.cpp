/*
 * Steps the caller's engine block by block and collects what it mixes. Neither function resets the
 * engine, so voices left from an earlier call sound on in the next.
 */
#include "tools/instrument-preview/PreviewMix.h"

#include <algorithm>

namespace quillmark::preview {

std::vector<int16_t> RenderTriggers(AudioEngine& engine, std::span<const Trigger> triggers, double seconds) {
    const uint32_t blocks = static_cast<uint32_t>(seconds * kOutputRate / kBlockFrames) + 1;
    std::vector<int16_t> pcm(2 * static_cast<std::size_t>(blocks) * kBlockFrames);
    for (uint32_t b = 0; b < blocks; ++b) {
        const double blockStart = static_cast<double>(b) * kBlockFrames / kOutputRate;
        const double blockEnd = static_cast<double>(b + 1) * kBlockFrames / kOutputRate;
        for (const Trigger& t : triggers) {
            // Half-open, so a trigger on a boundary fires in one block; 0.6 s at 48 kHz and 512
            // frames falls in block 56. Order in the list does not matter.
            if (t.seconds >= blockStart && t.seconds < blockEnd) engine.TriggerVoice(t.sampleIndex, t.gain);
        }
        engine.RenderBlock(pcm.data() + 2 * static_cast<std::size_t>(b) * kBlockFrames, kBlockFrames);
    }
    return pcm;
}

SingleHit RenderUntilFreed(AudioEngine& engine, int32_t sampleIndex, double maxSeconds) {
    SingleHit hit{{}, -1.0};
    const uint32_t maxBlocks = static_cast<uint32_t>(maxSeconds * kOutputRate / kBlockFrames) + 1;
    std::vector<int16_t> block(2 * kBlockFrames);
    engine.TriggerVoice(sampleIndex, 1.0f);
    for (uint32_t b = 0; b < maxBlocks; ++b) {
        engine.RenderBlock(block.data(), kBlockFrames);
        hit.pcm.insert(hit.pcm.end(), block.begin(), block.end());
        // Checked after rendering, so the time is the end of the block that freed the voice;
        // running out of blocks leaves it at -1.
        if (engine.ActiveVoiceCount() == 0) {
            hit.freedSeconds = static_cast<double>(b + 1) * kBlockFrames / kOutputRate;
            break;
        }
    }
    return hit;
}

}  // namespace quillmark::preview
