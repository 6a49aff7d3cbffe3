// The single-writer, single-reader ring between the audio thread and its neighbours. The
// two-thread case is most telling under the thread sanitizer (scripts/sanitize thread).
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "audio/WaitFreeQueue.h"

namespace quillmark {
namespace {

TEST(WaitFreeQueue, HandsItemsOverInOrderAndAFullRingRefusesAndCounts) {
    WaitFreeQueue<int, 4> queue;
    int item = -1;
    EXPECT_FALSE(queue.Pop(item));
    EXPECT_EQ(item, -1) << "an empty ring writes nothing";
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(queue.Push(k)) << k;
    // Full: refused and counted, and nothing held is overwritten.
    EXPECT_FALSE(queue.Push(5));
    EXPECT_FALSE(queue.Push(6));
    EXPECT_EQ(queue.RefusedCount(), 2u);
    std::vector<int> popped;
    while (queue.Pop(item)) popped.push_back(item);
    EXPECT_EQ(popped, (std::vector<int>{1, 2, 3, 4}));
    // Room again once read.
    EXPECT_TRUE(queue.Push(7));
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, 7);
    EXPECT_EQ(queue.RefusedCount(), 2u);
}

TEST(WaitFreeQueue, WrapsAroundTheRingManyTimesAtEveryFill) {
    // Fills of 1..8 items against a ring of 8, so every slot is written and read at every
    // offset of the counters.
    WaitFreeQueue<uint64_t, 8> queue;
    uint64_t next = 0, expected = 0;
    for (int round = 0; round < 1000; ++round) {
        const int fill = 1 + round % 8;
        for (int k = 0; k < fill; ++k) ASSERT_TRUE(queue.Push(next++)) << round;
        for (uint64_t item = 0; queue.Pop(item);) ASSERT_EQ(item, expected++) << round;
        ASSERT_EQ(expected, next);
    }
    EXPECT_EQ(queue.RefusedCount(), 0u);
}

TEST(WaitFreeQueue, OneWriterAndOneReaderOnTheirOwnThreadsLoseNothing) {
    struct Item {
        uint64_t sequence;
        uint64_t check;  // two words, so a torn read shows
    };
    constexpr uint64_t kItems = 1'000'000;
    WaitFreeQueue<Item, 256> queue;
    uint64_t refusals = 0;
    std::thread writer([&] {
        for (uint64_t k = 0; k < kItems;) {
            if (queue.Push({k, ~k})) {
                ++k;
            } else {
                ++refusals;
                std::this_thread::yield();
            }
        }
    });
    // Read to the end even after a fault, so the writer is never left waiting.
    uint64_t expected = 0;
    uint64_t firstWrong = kItems;
    while (expected < kItems) {
        Item item{};
        if (!queue.Pop(item)) {
            std::this_thread::yield();
            continue;
        }
        if ((item.sequence != expected || item.check != ~expected) && firstWrong == kItems) firstWrong = expected;
        ++expected;
    }
    writer.join();
    EXPECT_EQ(firstWrong, kItems) << "item " << firstWrong << " came out of order or torn";
    EXPECT_EQ(expected, kItems);
    Item left{};
    EXPECT_FALSE(queue.Pop(left));
    EXPECT_EQ(queue.RefusedCount(), refusals);
}

}  // namespace
}  // namespace quillmark
