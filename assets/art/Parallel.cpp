/*
 * Splits a row range into chunks that the caller and its short-lived helper threads claim from a
 * shared counter until none remain.
 */
#include "assets/art/Parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace quillmark::art {

namespace {
std::atomic<int> threadBudget{1};
constexpr int kRowsPerChunk = 64;
}  // namespace

void SetThreadBudget(int threads) { threadBudget = std::max(1, threads); }

int ThreadBudget() { return threadBudget; }

void ParallelRows(int count, const std::function<void(int, int)>& body) {
    if (count <= 0) return;
    // Rounds up: 130 rows give 3 chunks, the last holding rows 128 and 129.
    const int chunks = (count + kRowsPerChunk - 1) / kRowsPerChunk;
    const int threads = std::min(ThreadBudget(), chunks);
    if (threads <= 1) {
        body(0, count);
        return;
    }
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int chunk = next++; chunk < chunks; chunk = next++) {
            const int begin = chunk * kRowsPerChunk;
            body(begin, std::min(count, begin + kRowsPerChunk));
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    // The helpers use body and next by reference, so they must finish before this frame ends.
    for (std::thread& t : pool) t.join();
}

}  // namespace quillmark::art
