#include "app/TimingReport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Machine.h"
#include "audio/AudioEngine.h"
#include "midi/ClockTempoSpread.h"
#include "sequencer/StepLateness.h"

namespace quillmark {

void ReportTimingIfAsked(Machine& machine) {
    AudioEngine& audioEngine = machine.sound.audioEngine;
    const char* asked = std::getenv("PERCUSSOMATIC_TIMING_REPORT");
    if (asked == nullptr || asked[0] == '\0' || std::strcmp(asked, "0") == 0) return;
    const std::string line = DescribeStepLateness(machine.sequencer.stepLateness, audioEngine.LateTriggerCount());
    const int64_t slack = audioEngine.LeastTriggerSlackFrames();
    if (slack == INT64_MAX) {
        std::fprintf(stderr, "percussomatic timing: %s\n", line.c_str());
    } else {
        std::fprintf(stderr, "percussomatic timing: %s; least slack %.2f ms; output clock restarts %u\n",
                     line.c_str(), static_cast<double>(slack) * 1000.0 / kOutputRate,
                     audioEngine.OutputClockRestartCount());
    }
    const std::string tempo = DescribeClockTempoSpread(machine.midi.clockTempoSpread);
    if (!tempo.empty()) std::fprintf(stderr, "percussomatic timing: %s\n", tempo.c_str());
}

}  // namespace quillmark
