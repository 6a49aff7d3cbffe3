/*
 * Keeps rendered frames in one linear buffer between two counters: rendering advances endFrame,
 * pulling advances readFrame, and the gap is what is held. PullThroughFifo drives both sides,
 * calling RenderBlockIntoFifo when the gap closes, while a direct call to the latter fills ahead.
 * ResetBlockFifo comes first, since without storage a render is refused.
 */
#include "audio/BlockFifo.h"

#include <algorithm>
#include <cstddef>

namespace quillmark {

namespace {

constexpr std::size_t Values(uint32_t frames) { return 2 * static_cast<std::size_t>(frames); }

}  // namespace

void ResetBlockFifo(BlockFifo& fifo, uint32_t capacityFrames) {
    fifo.samples.assign(Values(capacityFrames), int16_t{0});
    fifo.readFrame = 0;
    fifo.endFrame = 0;
}

void FreeBlockFifo(BlockFifo& fifo) {
    std::vector<int16_t>().swap(fifo.samples);
    fifo.readFrame = 0;
    fifo.endFrame = 0;
}

uint32_t FifoHeldFrames(const BlockFifo& fifo) { return fifo.endFrame - fifo.readFrame; }

uint32_t FifoCapacityFrames(const BlockFifo& fifo) {
    return static_cast<uint32_t>(fifo.samples.size() / 2);
}

bool RenderBlockIntoFifo(BlockFifo& fifo, uint32_t blockFrames, BlockRenderFunction render,
                         void* context) {
    const uint32_t held = FifoHeldFrames(fifo);
    // The sum is taken in 64 bits, so a huge blockFrames cannot wrap round and appear to fit.
    if (blockFrames == 0 || held + static_cast<uint64_t>(blockFrames) > FifoCapacityFrames(fifo)) {
        return false;
    }
    // With capacity 1024, readFrame 600 and endFrame 1024, the 424 held frames move to the front
    // and a 512-frame block lands at 424. readFrame is above 0 here, so the forward copy may
    // overlap.
    if (fifo.endFrame + blockFrames > FifoCapacityFrames(fifo)) {
        // Move what is held to the front; with whole-block requests it is rarely anything.
        std::copy(fifo.samples.begin() + static_cast<std::ptrdiff_t>(Values(fifo.readFrame)),
                  fifo.samples.begin() + static_cast<std::ptrdiff_t>(Values(fifo.endFrame)),
                  fifo.samples.begin());
        fifo.readFrame = 0;
        fifo.endFrame = held;
    }
    render(context, fifo.samples.data() + Values(fifo.endFrame), blockFrames);
    fifo.endFrame += blockFrames;
    return true;
}

void PullThroughFifo(BlockFifo& fifo, int16_t* out, uint32_t frames, uint32_t blockFrames,
                     BlockRenderFunction render, void* context) {
    while (frames > 0) {
        if (FifoHeldFrames(fifo) == 0) {
            fifo.readFrame = 0;
            fifo.endFrame = 0;
            if (!RenderBlockIntoFifo(fifo, blockFrames, render, context)) {
                std::fill(out, out + Values(frames), int16_t{0});
                return;
            }
        }
        // Pulling 441 from 512-frame blocks leaves 71; the next 441 takes those 71, renders, then
        // takes 370.
        const uint32_t take = std::min(frames, FifoHeldFrames(fifo));
        const int16_t* from = fifo.samples.data() + Values(fifo.readFrame);
        std::copy(from, from + Values(take), out);
        fifo.readFrame += take;
        out += Values(take);
        frames -= take;
    }
}

}  // namespace quillmark
