// The engine's 64-voice figure as a plain timing loop, for builds without Google Benchmark
// (the Windows build, run under Wine): the same engine and mix as bench_audio_engine's
// BM_RenderBlock64VoicesReverbOn, timed with steady_clock in rounds of blocks. Prints the
// median, fastest and slowest round's time per 512-frame block. A measuring program, never
// a test.
//
// Usage: percussomatic-engine-timing [ROUNDS [BLOCKS_PER_ROUND]]   (default 41 rounds of 200)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/AudioEngine.h"
#include "bench/LoadedEngine.h"

namespace {

constexpr int kVoices = 64;

int PositiveArgument(int argc, char** argv, int index, int fallback) {
    if (argc <= index) return fallback;
    const long value = std::strtol(argv[index], nullptr, 10);
    return value > 0 && value < 1000000 ? static_cast<int>(value) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quillmark;
    const int rounds = PositiveArgument(argc, argv, 1, 41);
    const int blocks = PositiveArgument(argc, argv, 2, 200);

    AudioEngine& engine = bench::LoadedEngine();
    std::vector<int16_t> out(2 * kBlockFrames);
    bench::StartStaggeredVoices(engine, kVoices, true, out);

    int64_t checksum = 0;  // read, so the mix cannot be optimised away
    std::vector<double> perBlockMicroseconds;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < blocks; ++block) {
            bench::KeepVoicesPlaying(engine, kVoices);
            engine.RenderBlock(out.data(), kBlockFrames);
            checksum += out[static_cast<std::size_t>(block) % out.size()];
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        perBlockMicroseconds.push_back(took.count() / blocks);
    }
    std::sort(perBlockMicroseconds.begin(), perBlockMicroseconds.end());
    std::printf("RenderBlock, %d voices, reverb on, %u frames: median %.1f us per block "
                "(fastest %.1f, slowest %.1f; %d rounds of %d blocks; checksum %lld)\n",
                kVoices, static_cast<unsigned>(kBlockFrames), perBlockMicroseconds[perBlockMicroseconds.size() / 2],
                perBlockMicroseconds.front(), perBlockMicroseconds.back(), rounds, blocks,
                static_cast<long long>(checksum));
    return 0;
}
