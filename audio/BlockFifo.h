#pragma once
// Frames rendered ahead of the device. The engine always renders whole blocks of 512 frames,
// while a device asks for its own period (a JACK server decides it: 256, 1024, even 441).
// The FIFO keeps the rest of the last block for the next request, so the device hears the
// engine's block stream unchanged and a block is rendered only when the held frames run out.
//
// Storage is sized once when the output opens; reading and writing never allocate. One
// thread at a time: the output primes it before the device starts and frees it after the
// device has stopped, and in between only the device's thread uses it.

#include <cstdint>
#include <vector>

namespace quillmark {

struct BlockFifo {
    std::vector<int16_t> samples;  // interleaved stereo, capacity × 2 values
    uint32_t readFrame = 0;        // first frame not yet taken
    uint32_t endFrame = 0;         // one past the last frame written
};

// Renders `frames` frames of interleaved stereo into out.
using BlockRenderFunction = void (*)(void* context, int16_t* out, uint32_t frames);

// Sizes the storage for capacityFrames frames and empties it.
void ResetBlockFifo(BlockFifo& fifo, uint32_t capacityFrames);
// Frees the storage; the FIFO holds nothing and has no room afterwards.
void FreeBlockFifo(BlockFifo& fifo);

uint32_t FifoHeldFrames(const BlockFifo& fifo);
uint32_t FifoCapacityFrames(const BlockFifo& fifo);

// Renders one block of blockFrames frames onto the end of the FIFO. False (and nothing
// rendered) when it would not fit behind what is held.
bool RenderBlockIntoFifo(BlockFifo& fifo, uint32_t blockFrames, BlockRenderFunction render,
                         void* context);

// Copies `frames` frames to out, oldest first. Whenever the held frames run out before the
// request is met, one more block is rendered into the FIFO first. A FIFO too small for one
// block gives silence for what it cannot hold instead of rendering.
void PullThroughFifo(BlockFifo& fifo, int16_t* out, uint32_t frames, uint32_t blockFrames,
                     BlockRenderFunction render, void* context);

}  // namespace quillmark
