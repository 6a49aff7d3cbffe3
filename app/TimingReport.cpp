/*
 * Prints the figures a run has gathered in the engine, the sequencer and the MIDI part, reading
 * them from the machine while it still exists.
 */
#include "app/TimingReport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Machine.h"
#include "audio/AudioEngine.h"
#include "midi/ClockTempoSpread.h"
#include "platform/LinkSession.h"
#include "sequencer/StepLateness.h"

namespace quillmark {

void ReportTimingIfAsked(Machine& machine) {
    AudioEngine& audioEngine = machine.sound.audioEngine;
    const char* asked = std::getenv("PERCUSSOMATIC_TIMING_REPORT");
    // Unset, empty and exactly "0" all mean no report; "00" or "no" would still print one.
    if (asked == nullptr || asked[0] == '\0' || std::strcmp(asked, "0") == 0) return;
    const TimelineFigures figures = audioEngine.TimelineFiguresNow();
    std::fprintf(stderr, "percussomatic timing: %s\n", DescribeStepLateness(machine.sequencer.stepLateness).c_str());
    // Left without a newline: the slack, if there is one, and the clock restarts finish this line.
    std::fprintf(stderr,
                 "percussomatic timing: %llu steps played; MIDI bytes on their frame %llu, by arrival time %llu, "
                 "late %llu; voices not started %llu",
                 static_cast<unsigned long long>(figures.steps), static_cast<unsigned long long>(figures.bytesOnFrames),
                 static_cast<unsigned long long>(figures.bytesByTime), static_cast<unsigned long long>(figures.lateBytes),
                 static_cast<unsigned long long>(figures.droppedStarts));
    // INT64_MAX counts as no figure and is left out. Otherwise frames become milliseconds: were
    // kOutputRate 48000, 96 frames would print as 2.00 ms.
    if (figures.leastSlackFrames != INT64_MAX) {
        std::fprintf(stderr, "; least slack %.2f ms", static_cast<double>(figures.leastSlackFrames) * 1000.0 / kOutputRate);
    }
    std::fprintf(stderr, "; output clock restarts %u\n", audioEngine.OutputClockRestartCount());
    const std::string tempo = DescribeClockTempoSpread(machine.midi.clockTempoSpread);
    if (!tempo.empty()) std::fprintf(stderr, "percussomatic timing: %s\n", tempo.c_str());
    // The handle is null until a session exists; one that is switched off still gets its line, as
    // "off".
    if (const platform::LinkSessionHandle link = machine.midi.linkSync.session; link != nullptr) {
        std::fprintf(stderr, "percussomatic timing: Link %s, peers %zu, tempo %.2f BPM\n",
                     platform::LinkSessionEnabled(link) ? "on" : "off", platform::LinkPeerCount(link),
                     platform::LinkSessionTempo(link));
    }
}

}  // namespace quillmark
