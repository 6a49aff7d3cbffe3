// One step of the sequencer at the usual window size (1618 x 1040): the counter, the voices
// and the repaints of the lamps, alone and with the paint that follows. Each iteration is one
// step of a cycle of sixteen; besides the mean, the counters give the median and the slowest
// step in microseconds (the step that lights the beat lamp repaints the most); one variant
// carries the step clock's due time, as the running program does.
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
#include "panel/ElementImages.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessWindow.h"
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

void ForgetVoices(AudioEngine& audioEngine) {
    audioEngine.RequestStopAll();
    int16_t frame[2];
    audioEngine.RenderBlock(frame, 1);
}

// The step as the step message runs it: counter, voices, invalidations, paint-now request;
// with the due time the step clock sends, on an output clock that runs, the voices go through
// the timed trigger and the step's lateness is recorded.
void AdvanceSteps(benchmark::State& state, bool withDueTime) {
    Scene& scene = PreparePanel();
    const platform::WindowHandle window = scene.window;
    SequencerPart& sequencer = scene.machine->sequencer;
    AudioEngine& audioEngine = scene.machine->sound.audioEngine;
    if (withDueTime) audioEngine.AnchorOutputClock(Clock::now());
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (withDueTime) {
            AdvanceStep(sequencer, window, start);
        } else {
            AdvanceStep(sequencer, window);
        }
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        if (micros.size() < micros.capacity()) micros.push_back(seconds * 1e6);
        headless::ClearWindowRecords(window);
        if (sequencer.transport.currentStep == 0) ForgetVoices(audioEngine);
    }
    if (withDueTime) audioEngine.ForgetOutputClock();
    ReportSteps(state, micros);
}

void BM_AdvanceStep(benchmark::State& state) { AdvanceSteps(state, false); }
BENCHMARK(BM_AdvanceStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AdvanceStepWithDueTime(benchmark::State& state) { AdvanceSteps(state, true); }
BENCHMARK(BM_AdvanceStepWithDueTime)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The step followed by the paint of what it invalidated, on a canvas of the window's size:
// either the one rectangle around all of it (what the window system hands to the paint
// handler) or each invalidated rectangle on its own.
enum class PaintArea { bounds, eachRect };

void AdvanceAndPaint(benchmark::State& state, PaintArea area) {
    Scene& scene = PreparePanel();
    const platform::WindowHandle window = scene.window;
    UiPart& ui = scene.machine->ui;
    const platform::CanvasPtr target = platform::CreateCanvas(kUsualClient.width, kUsualClient.height);
    PaintPanel(ui, window, {0, 0, kUsualClient.width, kUsualClient.height}, target.get());  // builds the scenery cache
    headless::ClearWindowRecords(window);
    std::vector<double> micros;
    micros.reserve(1 << 20);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        AdvanceStep(ui.sequencer, window);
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
        if (ui.sequencer.transport.currentStep == 0) ForgetVoices(ui.sound.audioEngine);
    }
    ReportSteps(state, micros);
}

void BM_AdvanceStepAndPaint(benchmark::State& state) { AdvanceAndPaint(state, PaintArea::bounds); }
BENCHMARK(BM_AdvanceStepAndPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AdvanceStepAndPaintEachRect(benchmark::State& state) { AdvanceAndPaint(state, PaintArea::eachRect); }
BENCHMARK(BM_AdvanceStepAndPaintEachRect)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillmark
