// One step as the GUI thread shows it at the usual window size (1618 x 1040): the counter and
// the repaints of the lamps and columns, alone and with the paint that follows. The audio
// thread sounds the steps; the GUI side only shows what it played. Each iteration is one step
// of a cycle of sixteen; besides the mean, the counters give the median and the slowest step
// in microseconds (the step that lights the beat lamp repaints the most); one variant drains
// the step from the engine's event queue, as the playhead timer does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/Machine.h"
#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "audio/StepTimeline.h"
#include "panel/ElementImages.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/Playhead.h"
#include "ui/Renderer.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;
using Clock = std::chrono::steady_clock;

constexpr platform::PixelSize kUsualClient{1618, 1040};

struct Scene {
    std::unique_ptr<Machine> machine;
    platform::WindowHandle window = nullptr;
};

// A busy rhythm on every line, both instruments of each line on and every fader up: the most
// voices and the most lit keys a step can have.
Scene& PreparePanel() {
    static Scene scene = [] {
        LoadElementImages();
        headless::ResetHeadlessWindows();
        Scene s{std::make_unique<Machine>(), headless::CreateHeadlessWindow(kUsualClient)};
        SequencerPart& sequencer = s.machine->sequencer;
        AudioEngine& audioEngine = s.machine->sound.audioEngine;
        for (int line = 0; line < kPatternLines; ++line) {
            SampleData sample;
            sample.sampleRate = kOutputRate;
            sample.left.assign(4800, 0.1f);
            sample.right.assign(4800, 0.1f);
            const int32_t a = audioEngine.AddSample(sample);
            const int32_t b = audioEngine.AddSample(std::move(sample));
            s.machine->sound.LineSampleTable[static_cast<std::size_t>(line)] = {a, b};
            const LineControlRows& rows = LineControls(line);
            sequencer.panel.sliderOffsets[static_cast<std::size_t>(rows.slider)] = kFaderTravel;
            sequencer.panel.toggleBits.set(static_cast<std::size_t>(rows.switchA));
            sequencer.panel.toggleBits.set(static_cast<std::size_t>(rows.switchB));
            for (int step = 0; step < kPatternSteps; ++step) {
                sequencer.transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)] =
                    (step + line) % 3 != 2;
            }
        }
        sequencer.transport.running = true;
        return s;
    }();
    return scene;
}

// The area a window system hands to the paint after these invalidations.
platform::PixelRect Bounds(const std::vector<platform::PixelRect>& rects) {
    platform::PixelRect all = rects.front();
    for (const platform::PixelRect& r : rects) {
        all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
               std::max(all.bottom, r.bottom)};
    }
    return all;
}

void ReportSteps(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["max_us"] = micros.back();
}

// The step as the playhead timer shows it: straight from a step number, or drained from the
// engine's event queue after the engine played it (the render is outside the measured time).
void ShowSteps(benchmark::State& state, bool fromQueue) {
    Scene& scene = PreparePanel();
    const platform::WindowHandle window = scene.window;
    SequencerPart& sequencer = scene.machine->sequencer;
    AudioEngine& audioEngine = scene.machine->sound.audioEngine;
    std::vector<int16_t> block(2 * kBlockFrames);
    if (fromQueue) {
        StartPlaying(sequencer, window);
        PublishStepScore(sequencer);
        // A step in every block, so each iteration drains exactly one.
        audioEngine.EditTimeline([](StepTimeline& t) { SetTimelineTempo(t, 48000.0 * 15.0 / kBlockFrames); });
        audioEngine.RenderBlock(block.data(), kBlockFrames);
        ShowTimeline(sequencer, window);  // the run's start
        headless::ClearWindowRecords(window);
    }
    std::vector<double> micros;
    micros.reserve(1 << 20);
    uint64_t step = sequencer.transport.currentStep;
    int64_t moved = 0;  // iterations that moved the counter: every one should
    for (auto _ : state) {
        if (fromQueue) audioEngine.RenderBlock(block.data(), kBlockFrames);
        const uint64_t before = sequencer.transport.currentStep;
        const Clock::time_point start = Clock::now();
        if (fromQueue) {
            ShowTimeline(sequencer, window);
        } else {
            ShowStepPlayed(sequencer, window, ++step);
        }
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        if (micros.size() < micros.capacity()) micros.push_back(seconds * 1e6);
        moved += sequencer.transport.currentStep != before;
        headless::ClearWindowRecords(window);
    }
    state.counters["moved"] = static_cast<double>(moved) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    if (fromQueue) {
        StopPlaying(sequencer, window);
        sequencer.transport.running = true;  // as the scene is made, for the benchmarks after
    }
    ReportSteps(state, micros);
}

void BM_ShowStepPlayed(benchmark::State& state) { ShowSteps(state, false); }
BENCHMARK(BM_ShowStepPlayed)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ShowTimelineOneStep(benchmark::State& state) { ShowSteps(state, true); }
BENCHMARK(BM_ShowTimelineOneStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The step followed by the paint of what it invalidated, on a canvas of the window's size:
// either the one rectangle around all of it (what the window system hands to the paint
// handler) or each invalidated rectangle on its own.
enum class PaintArea { bounds, eachRect };

void ShowAndPaint(benchmark::State& state, PaintArea area) {
    Scene& scene = PreparePanel();
    const platform::WindowHandle window = scene.window;
    UiPart& ui = scene.machine->ui;
    const platform::CanvasPtr target = platform::CreateCanvas(kUsualClient.width, kUsualClient.height);
    PaintPanel(ui, window, {0, 0, kUsualClient.width, kUsualClient.height}, target.get());  // builds the scenery cache
    headless::ClearWindowRecords(window);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    uint64_t step = ui.sequencer.transport.currentStep;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        ShowStepPlayed(ui.sequencer, window, ++step);
        const std::vector<platform::PixelRect> rects = headless::InvalidatedRects(window);
        if (area == PaintArea::bounds && !rects.empty()) PaintPanel(ui, window, Bounds(rects), target.get());
        if (area == PaintArea::eachRect) {
            for (const platform::PixelRect& r : rects) PaintPanel(ui, window, r, target.get());
        }
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        if (micros.size() < micros.capacity()) micros.push_back(seconds * 1e6);
        headless::ClearWindowRecords(window);
    }
    ReportSteps(state, micros);
}

void BM_ShowStepAndPaint(benchmark::State& state) { ShowAndPaint(state, PaintArea::bounds); }
BENCHMARK(BM_ShowStepAndPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ShowStepAndPaintEachRect(benchmark::State& state) { ShowAndPaint(state, PaintArea::eachRect); }
BENCHMARK(BM_ShowStepAndPaintEachRect)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillmark
