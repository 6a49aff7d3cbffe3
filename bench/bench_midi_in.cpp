// MIDI in on the GUI thread at the usual window size (1618 x 1040): a control change that
// moves a mapped fader (its glide target and timer; the repaint comes with the glide's
// ticks), and a burst of 10 000 clock bytes following the MIDI clock with the sequencer
// running, steps and lamp repaints included (the headless window records the paints).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/Machine.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;

platform::WindowHandle PrepareWindow() {
    headless::ResetHeadlessWindows();
    return headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
}

void BM_ControlChangeMovesAMappedFader(benchmark::State& state) {
    const platform::WindowHandle window = PrepareWindow();
    const auto machine = std::make_unique<Machine>();
    MidiPart& midi = machine->midi;
    const int fader = LineControls(2).slider;
    midi.midiMappings = {
        {"rotary_001", 0, 7}, {"rotary_002", 0, 8}, {LayoutTable[static_cast<std::size_t>(fader)].name, 3, 74}};
    uint32_t value = 0;
    for (auto _ : state) {
        value = (value + 37) & 0x7F;
        HandleMidiMessage(midi, window, 0xB3 | (74u << 8) | (value << 16));
        benchmark::DoNotOptimize(machine->sequencer.panel.controlTargets[static_cast<std::size_t>(fader)]);
    }
    headless::ClearWindowRecords(window);
}
BENCHMARK(BM_ControlChangeMovesAMappedFader)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TenThousandClockBytesWhileFollowing(benchmark::State& state) {
    const platform::WindowHandle window = PrepareWindow();
    const auto machine = std::make_unique<Machine>();
    MidiPart& midi = machine->midi;
    Transport& transport = machine->sequencer.transport;
    transport.livePattern[0] = {true, false, false, false, true, false, false, false, true, false, false, false, true};
    SelectMidiClock(midi, window);
    HandleMidiMessage(midi, window, 0xFA);
    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) HandleMidiMessage(midi, window, 0xF8);
        state.PauseTiming();
        headless::ClearWindowRecords(window);
        state.ResumeTiming();
    }
    state.counters["steps"] = static_cast<double>(transport.currentStep);
    transport.running = false;
}
BENCHMARK(BM_TenThousandClockBytesWhileFollowing)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quillmark
