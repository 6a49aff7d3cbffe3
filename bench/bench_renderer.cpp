// The panel renderer at the program's usual window size: the scenery rebuilt for a client
// size (a size seen before, and the first one of a run), a zoom's rebuild with its first
// paint, a paint of the whole client, and the paint that follows one step key's change.
// Each reports its median over the repetitions.

#include <benchmark/benchmark.h>

#include "bench/PanelScene.h"

#include "panel/ElementImages.h"
#include "panel/LayoutGeometry.h"
#include "panel/LayoutRoles.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessWindow.h"
#include "ui/Renderer.h"

namespace {

using namespace quillmark;

using bench::kClient;
using Scene = bench::PanelScene;

// A panel in use, drawn into a window-sized canvas; the pictures load once.
Scene& TheScene() {
    static Scene scene = [] {
        Scene s = bench::MakePanelScene();
        SequencerPart& sequencer = s.machine->sequencer;
        for (int step = 0; step < kPatternSteps; step += 2) {
            sequencer.transport.livePattern[step % kPatternLines][step] = true;
        }
        sequencer.transport.patternView = true;
        sequencer.transport.running = true;
        sequencer.panel.sliderOffsets[static_cast<std::size_t>(FindElementRow("slider_002"))] = 400;
        sequencer.panel.tempoKnob.value = 0.7;
        RebuildStaticBackground(s.machine->ui, s.window);
        return s;
    }();
    return scene;
}

bool PicturesLoaded() { return ElementImages.size() == kLayoutRowCount && ElementImages[0].normal != nullptr; }

void BM_RebuildStaticBackground(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!PicturesLoaded()) {
        state.SkipWithError("the panel pictures are not generated in this build");
        return;
    }
    for (auto _ : state) {
        RebuildStaticBackground(scene.machine->ui, scene.window);
        benchmark::DoNotOptimize(StaticBackground(scene.machine->ui));
    }
}
BENCHMARK(BM_RebuildStaticBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The first rebuild of a run, from no background at all (the scenery pictures are already
// kept reduced since they were loaded).
void BM_FirstRebuildStaticBackground(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        state.PauseTiming();
        ReleaseStaticBackground(scene.machine->ui);
        state.ResumeTiming();
        RebuildStaticBackground(scene.machine->ui, scene.window);
        benchmark::DoNotOptimize(StaticBackground(scene.machine->ui));
    }
}
BENCHMARK(BM_FirstRebuildStaticBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A paint of the whole client once the size is settled.
void BM_PaintWholePanel(benchmark::State& state) {
    Scene& scene = TheScene();
    RebuildStaticBackground(scene.machine->ui, scene.window);
    PaintPanel(scene.machine->ui, scene.window, {0, 0, kClient.width, kClient.height}, scene.target.get());
    for (auto _ : state) {
        PaintPanel(scene.machine->ui, scene.window, {0, 0, kClient.width, kClient.height}, scene.target.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintWholePanel)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)
    ->ReportAggregatesOnly(true);

// What a zoom costs before the user sees it: the size handler's rebuild, then the first
// paint at the new size, which also scales the controls' pictures.
void BM_RebuildAndFirstPaint(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        RebuildStaticBackground(scene.machine->ui, scene.window);
        PaintPanel(scene.machine->ui, scene.window, {0, 0, kClient.width, kClient.height}, scene.target.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RebuildAndFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A zoom step as the user makes it: the client goes to the size one step down (or back up),
// the size handler rebuilds, and the first paint at that size scales the controls' pictures.
// Whatever the step hands back to the system is faulted in again by the next, as it is in
// the program.
void BM_ZoomStep(benchmark::State& state) {
    Scene& scene = TheScene();
    constexpr platform::PixelSize kSizes[2] = {kClient, {1347, 942}};
    int next = 1;
    for (auto _ : state) {
        const platform::PixelSize size = kSizes[next];
        next = 1 - next;
        platform::headless::SetClientSize(scene.window, size);
        RebuildStaticBackground(scene.machine->ui, scene.window);
        PaintPanel(scene.machine->ui, scene.window, {0, 0, size.width, size.height}, scene.target.get());
        benchmark::ClobberMemory();
    }
    platform::headless::SetClientSize(scene.window, kClient);
    RebuildStaticBackground(scene.machine->ui, scene.window);
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

// The repaint of one key that changed, as a step or a click asks for it.
void BM_PaintOneStepKey(benchmark::State& state) {
    Scene& scene = TheScene();
    RebuildStaticBackground(scene.machine->ui, scene.window);
    PaintPanel(scene.machine->ui, scene.window, {0, 0, kClient.width, kClient.height}, scene.target.get());
    const platform::PixelRect rect = GrowRect(ElementClientRect(scene.window, FindElementRow("bottone_001"), 0), 2);
    for (auto _ : state) {
        PaintPanel(scene.machine->ui, scene.window, rect, scene.target.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintOneStepKey)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
