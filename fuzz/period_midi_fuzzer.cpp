// MIDI as a JACK client's own port hands it to the fill: each period's messages on their
// frames. Each input is cut into periods (two bytes of period length, a message count, then
// per message a frame byte pair, a length 0..3 and its bytes) pulled through a headless device
// into a machine that follows the MIDI clock. Properties: every step, start and stop the
// timeline reports lies inside the period that carried it and no earlier than the one before;
// no more steps play than starts, continues and every sixth clock allow; the position stays
// below the length; and each clock or transport byte and Song Position on a frame is counted
// once.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "app/Machine.h"
#include "audio/AudioEngine.h"
#include "midi/MidiClockSync.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessWindow.h"
#include "sequencer/Playhead.h"

namespace {

using namespace quillmark;
namespace headless = platform::headless;

void Check(bool holds) {
    if (!holds) std::abort();
}

uint8_t Take(std::span<const uint8_t>& input) {
    if (input.empty()) return 0;
    const uint8_t byte = input[0];
    input = input.subspan(1);
    return byte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headless::ResetHeadlessWindows();
    headless::ResetHeadlessAudio();
    const platform::WindowHandle window = headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    const auto machine = std::make_unique<Machine>();
    AudioEngine& engine = machine->sound.audioEngine;
    SampleData click{kOutputRate, {0.5f}, {0.5f}};
    machine->sound.LineSampleTable[0][0] = engine.AddSample(std::move(click));
    SelectMidiClock(machine->midi, window);
    if (!engine.OpenOutput()) return 0;

    std::span<const uint8_t> input(data, size);
    uint64_t starts = 0;
    uint64_t continues = 0;
    uint64_t clocks = 0;
    uint64_t onFrames = 0;
    uint64_t periodStart = 0;
    uint64_t lastFrame = 0;
    for (int period = 0; period < 64 && !input.empty(); ++period) {
        const uint32_t frames = 1 + ((static_cast<uint32_t>(Take(input)) << 8 | Take(input)) % 2048);
        const uint8_t count = Take(input) % 16;
        for (uint8_t m = 0; m < count; ++m) {
            const uint32_t frame = (static_cast<uint32_t>(Take(input)) << 8 | Take(input)) % (frames + 8);
            const uint8_t length = Take(input) % 4;
            std::array<uint8_t, 3> bytes{};
            for (uint8_t b = 0; b < length; ++b) bytes[b] = Take(input);
            if (length == 0) continue;
            // The client hands its messages on in frame order, and none beyond the period.
            if (frame >= frames) continue;
            headless::QueueHeadlessPeriodMidi(frame, std::span<const uint8_t>(bytes.data(), length));
            if (bytes[0] >= 0xF8 || (bytes[0] == 0xF2 && length == 3)) ++onFrames;
            starts += bytes[0] == 0xFA;
            continues += bytes[0] == 0xFB;
            clocks += bytes[0] == 0xF8;
        }
        if (headless::PullHeadlessAudio(frames).empty()) return 0;
        for (TimelineEvent event; engine.PopTimelineEvent(event);) {
            Check(event.frame >= periodStart && event.frame < periodStart + frames);
            Check(event.frame >= lastFrame);
            Check(event.step < kTimelineSteps);
            lastFrame = event.frame;
        }
        periodStart += frames;
        const TimelineFigures figures = engine.TimelineFiguresNow();
        Check(figures.steps <= starts + continues + clocks / kMidiClocksPerStep);
        Check(figures.bytesOnFrames == onFrames);
        engine.EditTimeline([](const StepTimeline& t) { Check(t.step < t.length && t.clockTicks < kMidiClocksPerStep); });
    }
    engine.CloseOutput();
    return 0;
}
