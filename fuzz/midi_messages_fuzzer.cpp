// The MIDI byte stream as a driver hands it over, message by message: each input is cut into
// messages (a length byte 0..7, then that many bytes), packed as the MIDI thread packs them,
// clock and transport bytes and Song Positions handed to the engine's timeline, and handled as the GUI thread
// handles them, with learn armed, a few mappings, the MIDI clock followed and the counter
// moved by the input too; the engine renders a little between messages. Properties: only
// complete short messages are packed, no more steps play than starts, continues and every
// sixth clock byte allow, and whatever arrives the machine's state stays in its ranges.

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "app/Machine.h"
#include "audio/AudioEngine.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiLearn.h"
#include "midi/MidiPort.h"
#include "midi/ShortMessage.h"
#include "panel/LayoutTable.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/Playhead.h"

namespace {

using namespace quillmark;

int64_t counter = 1;
int64_t Now() { return counter; }

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::headless::ResetHeadlessWindows();
    const platform::WindowHandle window = platform::headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    // A fresh machine for every input, so no input leaves anything for the next.
    const auto machine = std::make_unique<Machine>();
    MidiPart& midi = machine->midi;
    const Transport& transport = machine->sequencer.transport;
    const PanelState& panel = machine->sequencer.panel;
    SetMidiClockCounter(midi, Now, 1'000'000'000);
    counter = 1;
    midi.midiMappings = {
        {"rotary_002", 0, 1}, {"SW_007", 0, 2}, {"sw_009", 1, 3}, {"slider_003", 2, 4}, {"pw_001", 3, 5}};
    SelectMidiClock(midi, window);
    AudioEngine& engine = machine->sound.audioEngine;
    uint64_t starts = 0;
    uint64_t continues = 0;
    uint64_t clocks = 0;
    uint64_t handedOver = 0;
    std::array<int16_t, 2 * 64> scratch{};

    std::span<const uint8_t> input(data, size);
    while (!input.empty()) {
        const std::size_t length = input[0] & 0x07;
        counter += 1 + (input[0] >> 3) * 997'003;  // from bursts (under 0.1 ms) to long gaps
        input = input.subspan(1);
        const std::span<const uint8_t> bytes = input.first(std::min(length, input.size()));
        input = input.subspan(bytes.size());
        if (bytes.size() == 1 && bytes[0] == 0x00) OnLearnPressed(midi);

        const std::optional<uint32_t> packed = PackShortMessage(bytes);
        if (!packed) continue;
        Check(!bytes.empty() && bytes[0] >= 0x80 && bytes[0] != 0xF0 && bytes[0] != 0xF7);
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            Check(bytes[i] < 0x80 && ((*packed >> (8 * i)) & 0xFF) == bytes[i]);
        }
        Check(!IsMidiNotification(*packed));
        const auto status = static_cast<uint8_t>(*packed & 0xFF);
        if (status >= 0xF8 || status == 0xF2) {
            const auto position = static_cast<uint16_t>(status == 0xF2 ? ((*packed >> 8) & 0x7F) | ((*packed >> 16) & 0x7F) << 7 : 0);
            engine.PushArrivedMidi(status, std::chrono::steady_clock::time_point{}, position);
            ++handedOver;
        }
        starts += status == 0xFA;
        continues += status == 0xFB;
        clocks += status == 0xF8;
        HandleMidiMessage(midi, window, *packed);
        engine.RenderBlock(scratch.data(), 1 + (input.size() % 64));
        ShowTimeline(machine->sequencer, window);

        Check(transport.currentStep < transport.sequenceLength && transport.sequenceLength >= 5 &&
              transport.sequenceLength <= 16);
        const TimelineFigures figures = engine.TimelineFiguresNow();
        Check(figures.steps <= starts + continues + clocks / kMidiClocksPerStep);
        // Each byte handed over was placed in the span rendered right after it.
        Check(figures.bytesByTime == handedOver);
        engine.EditTimeline([](const StepTimeline& t) {
            Check(t.step < t.length && t.clockTicks < kMidiClocksPerStep);
        });
        Check(std::isfinite(midi.midiClock.midiBpm) && midi.midiClock.midiBpm >= 0.0);
        Check(panel.tempoBpm >= 40.0 && panel.tempoBpm <= 240.0);
        for (const double target : panel.controlTargets) {
            Check(target == kNoControlTarget || (target >= 0.0 && target <= 1.0));
        }
        for (const MidiMapping& m : midi.midiMappings) Check(m.channel <= 15 && m.controller <= 127);
    }
    return 0;
}
