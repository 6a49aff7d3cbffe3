// The frame FIFO between whole engine blocks and device periods of any length.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/BlockFifo.h"

namespace quillmark {
namespace {

// Renders a counting stream: frame k of the whole stream holds k (left) and -k (right).
struct CountingRenderer {
    // The longest case renders 59 blocks, 30208 frames, so the count stays within int16_t and no
    // value repeats.
    int16_t next = 0;
    int blocks = 0;

    // Static, because the FIFO takes a plain function and a context pointer; self must point to a
    // CountingRenderer.
    static void Render(void* self, int16_t* out, uint32_t frames) {
        auto& r = *static_cast<CountingRenderer*>(self);
        for (uint32_t f = 0; f < frames; ++f) {
            out[2 * f] = r.next;
            out[2 * f + 1] = static_cast<int16_t>(-r.next);
            ++r.next;
        }
        ++r.blocks;
    }
};

TEST(BlockFifo, RequestsOfAnyLengthReadTheBlockStreamInOrder) {
    struct Case {
        uint32_t request;
        int blocksAfterFirst;  // blocks rendered by the first request on an empty FIFO
    };
    // A request of 1500 needs three blocks, as two give only 1024 frames; 441 needs one and leaves
    // 71 held.
    const Case cases[] = {{512, 1}, {256, 1}, {128, 1}, {1024, 2}, {441, 1}, {1, 1}, {1500, 3}};
    for (const Case& c : cases) {
        BlockFifo fifo;
        // There is room for just one block, so requests of 1024 and 1500 must be served in several
        // rounds of rendering and copying.
        ResetBlockFifo(fifo, 512);
        CountingRenderer renderer;
        std::vector<int16_t> out(2 * c.request);
        int16_t expected = 0;
        for (int call = 0; call < 20; ++call) {
            PullThroughFifo(fifo, out.data(), c.request, 512, &CountingRenderer::Render, &renderer);
            if (call == 0) {
                EXPECT_EQ(renderer.blocks, c.blocksAfterFirst) << c.request;
            }
            for (uint32_t f = 0; f < c.request; ++f, ++expected) {
                ASSERT_EQ(out[2 * f], expected) << "request " << c.request << ", call " << call;
                ASSERT_EQ(out[2 * f + 1], -expected);
            }
        }
        // Never more blocks than the frames taken need.
        const int taken = 20 * static_cast<int>(c.request);
        // Rounds up to whole blocks: 20 requests of 441 take 8820 frames, which need 18 blocks, or
        // 9216 frames, and leave 396 held.
        EXPECT_EQ(renderer.blocks, (taken + 511) / 512) << c.request;
        EXPECT_LT(FifoHeldFrames(fifo), 512u);
    }
}

TEST(BlockFifo, PrimedBlocksAreServedBeforeAnyNewRender) {
    BlockFifo fifo;
    ResetBlockFifo(fifo, 4 * 512);
    CountingRenderer renderer;
    for (int b = 0; b < 4; ++b) {
        ASSERT_TRUE(RenderBlockIntoFifo(fifo, 512, &CountingRenderer::Render, &renderer));
    }
    // A refused block must not reach the renderer, or the count of 4 below would be 5 and the
    // stream would skip frames.
    EXPECT_FALSE(RenderBlockIntoFifo(fifo, 512, &CountingRenderer::Render, &renderer));  // full
    EXPECT_EQ(FifoHeldFrames(fifo), 2048u);

    std::vector<int16_t> out(2 * 2048);
    PullThroughFifo(fifo, out.data(), 2000, 512, &CountingRenderer::Render, &renderer);
    EXPECT_EQ(renderer.blocks, 4);
    EXPECT_EQ(out[2 * 1999], 1999);
    // Takes the 48 frames still held and then 52 from a fifth block, so the values run on from
    // 2000 across the join.
    PullThroughFifo(fifo, out.data(), 100, 512, &CountingRenderer::Render, &renderer);
    EXPECT_EQ(renderer.blocks, 5);
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[2 * 99], 2099);
}

TEST(BlockFifo, HeldFramesMoveForwardToMakeRoomForABlock) {
    BlockFifo fifo;
    ResetBlockFifo(fifo, 1024);
    CountingRenderer renderer;
    ASSERT_TRUE(RenderBlockIntoFifo(fifo, 512, &CountingRenderer::Render, &renderer));
    ASSERT_TRUE(RenderBlockIntoFifo(fifo, 512, &CountingRenderer::Render, &renderer));
    std::vector<int16_t> out(2 * 600);
    PullThroughFifo(fifo, out.data(), 600, 512, &CountingRenderer::Render, &renderer);

    // The 424 held frames sit at the end of the 1024-frame buffer, with no room behind them. The
    // block fits only once they have moved to the front.
    ASSERT_TRUE(RenderBlockIntoFifo(fifo, 512, &CountingRenderer::Render, &renderer));  // 424 + 512 held
    EXPECT_EQ(FifoHeldFrames(fifo), 936u);
    std::vector<int16_t> rest(2 * 936);
    PullThroughFifo(fifo, rest.data(), 936, 512, &CountingRenderer::Render, &renderer);
    for (uint32_t f = 0; f < 936; ++f) ASSERT_EQ(rest[2 * f], static_cast<int16_t>(600 + f));
    // The last pull took exactly what was held, so it had no reason to render a fourth block.
    EXPECT_EQ(renderer.blocks, 3);
}

TEST(BlockFifo, WithoutRoomForABlockItGivesSilenceAndRendersNothing) {
    CountingRenderer renderer;
    // No buffer at all, and one a single frame short of a block.
    for (const uint32_t capacity : {0u, 511u}) {
        BlockFifo fifo;
        ResetBlockFifo(fifo, capacity);
        // Filled with 99, so the zeros must have been written by the pull.
        std::vector<int16_t> out(2 * 256, 99);
        PullThroughFifo(fifo, out.data(), 256, 512, &CountingRenderer::Render, &renderer);
        for (int16_t v : out) ASSERT_EQ(v, 0) << capacity;
    }
    BlockFifo freed;
    ResetBlockFifo(freed, 2048);
    FreeBlockFifo(freed);
    EXPECT_EQ(FifoCapacityFrames(freed), 0u);
    EXPECT_FALSE(RenderBlockIntoFifo(freed, 512, &CountingRenderer::Render, &renderer));
    // The same renderer served every case above, so this one count covers them all.
    EXPECT_EQ(renderer.blocks, 0);
}

}  // namespace
}  // namespace quillmark
