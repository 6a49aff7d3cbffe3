// The offline renderer as a user runs it: the whole process for 60 s of the demo card
// (start, decoding, rendering, writing), and its render loop alone. Wall-clock medians:
// --benchmark_repetitions=11 --benchmark_report_aggregates_only=true. The counter is how many
// times faster the whole run is than 0.86 s, the peer renderer's time on this pattern.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DemoCard.h"
#include "OfflineRender.h"
#include "cards/CardFile.h"

extern char** environ;

namespace {

using namespace quillmark;

class Discard : public render::SampleSink {
public:
    bool Take(std::span<const int16_t> interleaved) override {
        benchmark::DoNotOptimize(interleaved.data());
        return true;
    }
};

void BM_RenderTool60Seconds(benchmark::State& state) {
    const std::string output = "/tmp/bench_render-" + std::to_string(::getpid()) + ".wav";
    std::vector<std::string> arguments = {PERCUSSOMATIC_RENDER_TOOL, "--seconds", "60", output};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("the tool did not start");
            break;
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the tool failed");
            break;
        }
    }
    ::unlink(output.c_str());
    state.counters["times_faster_than_0.86s"] = benchmark::Counter(0.86 * static_cast<double>(state.iterations()),
                                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTool60Seconds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderLoop60Seconds(benchmark::State& state) {
    const PunchCard card = *ParseCardFile(render::kDemoCardText);
    for (auto _ : state) {
        state.PauseTiming();
        auto machine = std::make_unique<render::RenderMachine>();
        render::InsertCard(*machine, card);
        render::LoadInstrumentsInUse(*machine, render::InstrumentsInUse(*machine));
        render::PressRun(*machine);
        Discard sink;
        state.ResumeTiming();
        render::RenderRunningMachine(*machine, 60 * uint64_t{kOutputRate}, sink);
    }
}
BENCHMARK(BM_RenderLoop60Seconds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
