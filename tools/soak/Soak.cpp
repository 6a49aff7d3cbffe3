// The soak: the engine with the embedded instruments and its step timeline on the headless
// platform, at 240 BPM with every hole punched, all twelve instruments on and the reverb on,
// for an hour of simulated time as fast as it runs. The device is pulled one 512-frame period
// at a time, as a sound server would; the pulls play the steps, and between them the GUI side
// shows what they played, as the playhead timer does. Reports the resident memory over the
// run, the allocations made in the pulls, and the time each period took to render. Exit
// status 1 when memory grew by more than 1 MiB, the pulls allocated or no step played.
//
// Usage: percussomatic-soak [--minutes M]   (simulated minutes, default 60)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessWindow.h"
#include "audio/SoundPart.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"
#include "tools/soak/AllocationCounter.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;
using Clock = std::chrono::steady_clock;

constexpr double kTempoBpm = 240.0;
constexpr uint32_t kPeriodFrames = 512;
constexpr double kMiB = 1024.0 * 1024.0;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

// Every line's both instruments on, its fader at the top, every hole punched, the reverb on
// with every instrument sent to it.
bool PrepareMachine(SequencerPart& sequencer, platform::WindowHandle& window) {
    AudioEngine& audioEngine = sequencer.sound.audioEngine;
    PanelState& panel = sequencer.panel;
    headless::ResetHeadlessWindows();
    headless::ResetHeadlessAudio();
    headless::SetHeadlessAudioPeriod(kPeriodFrames);
    window = headless::CreateHeadlessWindow(platform::PixelSize{1618, 1040});
    if (!audioEngine.OpenOutput()) {
        std::fprintf(stderr, "the headless output did not open\n");
        return false;
    }
    LoadInstruments(sequencer.sound);
    for (int line = 0; line < kPatternLines; ++line) {
        const auto side = sequencer.sound.LineSampleTable[static_cast<std::size_t>(line)];
        if (side[0] < 0 || side[1] < 0) {
            std::fprintf(stderr, "the instruments of line %d did not load\n", line);
            return false;
        }
        const LineControlRows& rows = LineControls(line);
        panel.sliderOffsets[static_cast<std::size_t>(rows.slider)] = kFaderTravel;
        panel.toggleBits.set(static_cast<std::size_t>(rows.switchA));
        panel.toggleBits.set(static_cast<std::size_t>(rows.switchB));
        sequencer.transport.livePattern[static_cast<std::size_t>(line)].fill(true);
    }
    audioEngine.SetReverbEnabled(true);
    audioEngine.SetReturn(0.5f);
    for (uint32_t instrument = 0; instrument < kInstrumentCount; ++instrument) {
        audioEngine.SetSend(instrument, 0.5f);
    }
    panel.tempoBpm = kTempoBpm;
    sequencer.transport.sequenceLength = kPatternSteps;
    StartPlaying(sequencer, window);
    return true;
}

struct Measures {
    uint64_t periods = 0;
    uint64_t steps = 0;
    uint64_t audioAllocations = 0;
    double worstUs = 0.0;
    double totalUs = 0.0;
    uint64_t loudPeriods = 0;
};

}  // namespace
}  // namespace quillmark

int main(int argc, char** argv) {
    using namespace quillmark;
    double minutes = 60.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) {
            minutes = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: percussomatic-soak [--minutes M]\n");
            return 2;
        }
    }
    if (!(minutes > 0.0)) {
        std::fprintf(stderr, "the run needs a positive number of minutes\n");
        return 2;
    }

    const double setupStartMiB = ResidentMiB();
    platform::WindowHandle window = nullptr;
    // On the heap: the engine's voices and accumulators are large.
    const auto sound = std::make_unique<SoundPart>();
    const auto sequencer = std::make_unique<SequencerPart>(*sound);
    if (!PrepareMachine(*sequencer, window)) return 1;

    const uint64_t totalPeriods =
        static_cast<uint64_t>(minutes * 60.0 * kOutputRate / kPeriodFrames);
    const uint64_t warmUpPeriods = std::min<uint64_t>(totalPeriods / 10, 60 * kOutputRate / kPeriodFrames);
    const uint64_t reportEvery = std::max<uint64_t>(totalPeriods / 6, 1);
    std::vector<int16_t> out(2 * kPeriodFrames);

    Measures m;
    double startMiB = 0.0;
    const auto runStart = Clock::now();
    const uint64_t allocationsAtStart = soak::AllocationCount();
    for (uint64_t p = 0; p < totalPeriods; ++p) {
        const uint64_t allocationsBefore = soak::AllocationCount();
        const auto t0 = Clock::now();
        if (!headless::PullHeadlessAudioInto(out.data(), kPeriodFrames)) {
            std::fprintf(stderr, "the device stopped pulling at period %llu\n", static_cast<unsigned long long>(p));
            return 1;
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        m.audioAllocations += soak::AllocationCount() - allocationsBefore;
        ++m.periods;
        if (p >= warmUpPeriods) {
            m.totalUs += us;
            m.worstUs = std::max(m.worstUs, us);
        }
        if (std::any_of(out.begin(), out.end(), [](int16_t v) { return v != 0; })) ++m.loudPeriods;

        // The GUI side between two pulls: what played is shown, the score handed over anew.
        ShowTimeline(*sequencer, window);
        PublishStepScore(*sequencer);
        // The headless window keeps every invalidation for tests to read; forget them, or
        // the soak measures the recorder instead of the machine.
        headless::ClearWindowRecords(window);

        if (p + 1 == warmUpPeriods) startMiB = ResidentMiB();
        if ((p + 1) % reportEvery == 0) {
            std::printf("  %6.1f simulated min: RSS %.2f MiB, %llu steps, worst period %.0f us\n",
                        static_cast<double>(p + 1) * kPeriodFrames / kOutputRate / 60.0, ResidentMiB(),
                        static_cast<unsigned long long>(sound->audioEngine.TimelineFiguresNow().steps), m.worstUs);
            std::fflush(stdout);
        }
    }
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    const TimelineFigures figures = sound->audioEngine.TimelineFiguresNow();
    m.steps = figures.steps;
    const double endMiB = ResidentMiB();
    const uint64_t allAllocations = soak::AllocationCount() - allocationsAtStart;
    sound->audioEngine.CloseOutput();

    const uint64_t measured = m.periods - warmUpPeriods;
    const double budgetUs = 1e6 * kPeriodFrames / kOutputRate;
    std::printf("soak: %.1f simulated minutes at %.0f BPM in %.1f s (%.0fx real time)\n", minutes, kTempoBpm,
                wallSeconds, minutes * 60.0 / wallSeconds);
    std::printf("  steps played            %llu\n", static_cast<unsigned long long>(m.steps));
    std::printf("  periods of %u frames    %llu (%llu with sound)\n", kPeriodFrames,
                static_cast<unsigned long long>(m.periods), static_cast<unsigned long long>(m.loudPeriods));
    std::printf("  RSS before set-up       %.2f MiB\n", setupStartMiB);
    std::printf("  RSS after warm-up       %.2f MiB\n", startMiB);
    std::printf("  RSS at the end          %.2f MiB (%+.3f MiB)\n", endMiB, endMiB - startMiB);
    std::printf("  audio-path allocations  %llu (the steps' drawing side made %llu)\n",
                static_cast<unsigned long long>(m.audioAllocations),
                static_cast<unsigned long long>(allAllocations - m.audioAllocations));
    std::printf("  period render, mean     %.1f us (budget %.0f us)\n", measured ? m.totalUs / measured : 0.0, budgetUs);
    std::printf("  period render, worst    %.1f us\n", m.worstUs);
    const bool flat = endMiB - startMiB <= 1.0;
    // 240 BPM: 16 steps a second; the first on the first frame.
    const uint64_t wantSteps = (m.periods * kPeriodFrames + 2999) / 3000;
    if (m.steps != wantSteps) std::printf("  expected %llu steps\n", static_cast<unsigned long long>(wantSteps));
    // The panel shows the step last played.
    const bool followed = m.steps > 0 && sequencer->transport.currentStep == (m.steps - 1) % kPatternSteps;
    if (!followed) std::printf("  the panel shows step %llu\n", static_cast<unsigned long long>(sequencer->transport.currentStep));
    return flat && m.audioAllocations == 0 && m.steps == wantSteps && followed ? 0 : 1;
}
