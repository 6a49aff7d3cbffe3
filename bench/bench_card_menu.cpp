// The punch cards on screen at the program's usual window size: one tick of the card's slide
// with the paint it asks for (the slot area and the step keys of the columns it copied), and
// a paint of the whole window with the card menu open. Each reports its median.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/PanelScene.h"

#include "cards/CardBank.h"
#include "panel/ElementImages.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/PanelState.h"
#include "sequencer/StepPlayback.h"
#include "ui/CardInsertion.h"
#include "ui/CardMenu.h"
#include "ui/Renderer.h"

namespace {

using namespace quillmark;

using bench::kClient;
using Scene = bench::PanelScene;

std::chrono::steady_clock::time_point benchNow{};
std::chrono::steady_clock::time_point BenchNow() { return benchNow; }

Scene& TheScene() {
    static Scene scene = [] {
        Scene s = bench::MakePanelScene();
        LoadCardPictures();
        CardBank& cardBank = s.machine->cardBank;
        PunchCard& card = cardBank.slots[0];
        card.present = true;
        card.title = u"Benchmark groove";
        for (std::size_t step = 0; step < kCardStepCount; ++step) {
            for (std::size_t line = 0; line < kCardLineCount; line += 2) card.grid[(line + step) % kCardLineCount][step] = true;
        }
        cardBank.selectedCard = 0;
        SetInsertionClock(s.machine->ui.cardInsertion, &BenchNow);
        RebuildStaticBackground(s.machine->ui, s.window);
        return s;
    }();
    return scene;
}

// What the window system would paint next: the bounds of everything marked.
platform::PixelRect MarkedBounds(platform::WindowHandle window) {
    const auto rects = platform::headless::InvalidatedRects(window);
    if (rects.empty()) return {};
    platform::PixelRect r = rects.front();
    for (const platform::PixelRect& m : rects) {
        r = {std::min(r.left, m.left), std::min(r.top, m.top), std::max(r.right, m.right), std::max(r.bottom, m.bottom)};
    }
    return r;
}

// Ticks at 16 ms through the middle of the slide, where most columns change hands.
void BM_CardInsertionTick(benchmark::State& state) {
    Scene& scene = TheScene();
    UiPart& ui = scene.machine->ui;
    int tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ui.cardInsertion.insertionRunning || tick == 0) {
            ui.cardInsertion = CardInsertion{};
            SetInsertionClock(ui.cardInsertion, &BenchNow);
            ui.cardBank.selectedCard = 0;
            StartCardInsertion(ui, scene.window);
            tick = 0;
        }
        tick = tick % 60 + 1;
        benchNow = ui.cardInsertion.startTime + std::chrono::milliseconds(16 * (tick + 12));
        platform::headless::ClearWindowRecords(scene.window);
        state.ResumeTiming();

        CardInsertionTick(ui, scene.window);
        PaintPanel(ui, scene.window, MarkedBounds(scene.window), scene.target.get());
        benchmark::DoNotOptimize(scene.target.get());
    }
}
BENCHMARK(BM_CardInsertionTick)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

void BM_PaintWithCardMenuOpen(benchmark::State& state) {
    Scene& scene = TheScene();
    UiPart& ui = scene.machine->ui;
    ui.cardInsertion = CardInsertion{};
    SetInsertionClock(ui.cardInsertion, &BenchNow);
    ui.cardMenuOpen = true;
    for (auto _ : state) {
        PaintPanel(ui, scene.window, {0, 0, kClient.width, kClient.height}, scene.target.get());
        benchmark::DoNotOptimize(scene.target.get());
    }
    ui.cardMenuOpen = false;
}
BENCHMARK(BM_PaintWithCardMenuOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
