// The small windows: a send slider's notification on its way to the engine setting (the
// engine's lock included, no repaint of the main window), and one paint of the About window
// at its client size, off-screen frame and copy included. Each reports its median over the
// repetitions.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/Machine.h"
#include "audio/AudioEngine.h"
#include "audio/EffectsWindow.h"
#include "platform/Drawing.h"
#include "platform/headless/HeadlessToolWindow.h"
#include "platform/headless/HeadlessWindow.h"
#include "ui/AboutWindow.h"
#include "ui/EffectsToolWindow.h"
#include "ui/ToolWindowLook.h"

namespace {

using namespace quillmark;

void BM_SendSliderToEngine(benchmark::State& state) {
    platform::headless::ResetHeadlessWindows();
    const platform::WindowHandle owner = platform::headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    const auto machine = std::make_unique<Machine>();
    ShowEffectsWindow(machine->ui, owner);
    const platform::WindowHandle window = EffectsToolWindow(machine->ui);
    int32_t position = 0;
    for (auto _ : state) {
        position = (position + 37) % 101;
        platform::headless::MoveSlider(window, kEffectsSendSliderId + 11, position);
    }
    benchmark::DoNotOptimize(machine->sound.audioEngine.GetSend(11));
    DestroyEffectsWindow(machine->ui);
}
BENCHMARK(BM_SendSliderToEngine)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_PaintAbout(benchmark::State& state) {
    const platform::PixelSize client = ClientForOuter({620, 550});
    platform::CanvasPtr target = platform::CreateCanvas(client.width, client.height);
    for (auto _ : state) PaintAbout(target.get(), client, AboutTexts());
    benchmark::DoNotOptimize(platform::ReadPixel(platform::CanvasImage(target.get()), 300, 112));
}
BENCHMARK(BM_PaintAbout)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
