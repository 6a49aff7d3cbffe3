/*
 * Keeps the audio engine's step timeline and the panel's transport in line with each other. Going
 * down, pattern, switches and faders are composed into a score and handed over through
 * EditTimeline, along with tempo, length and clock source. Coming back, ShowTimeline pops the
 * engine's events and redraws columns, run switch and beat lamp. Starting, stopping and changing
 * the length store the generation their edit returns, and events with a different one are dropped.
 * The publishedScore field remembers the last score handed down, so an unchanged one costs no
 * edit.
 */
#include "sequencer/Playhead.h"

#include <chrono>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "panel/LayoutGeometry.h"
#include "sequencer/AppMessages.h"
#include "sequencer/SequencerPart.h"
#include "sequencer/Switches.h"

namespace quillmark {

namespace {

bool SwitchBit(const PanelState& panel, int row) {
    return row >= 0 && panel.toggleBits.test(static_cast<std::size_t>(row));
}

// Everything of the transport the timeline plays by, in one edit.
void Align(SequencerPart& sequencer, StepTimeline& timeline) {
    // This copies the remembered score and does not compose a new one, so StartPlaying has to
    // refresh publishedScore before it calls here.
    timeline.score = sequencer.publishedScore;
    SetTimelineTempo(timeline, sequencer.panel.tempoBpm);
    SetTimelineSource(timeline, sequencer.transport.source);
    timeline.length = sequencer.transport.sequenceLength;
}

}  // namespace

StepScore ComposeStepScore(const SequencerPart& sequencer) {
    StepScore score;
    const Transport& transport = sequencer.transport;
    // An empty score silences the steps without stopping the timeline, which goes on counting.
    if (transport.patternView) return score;
    const PanelState& panel = sequencer.panel;
    for (int line = 0; line < kPatternLines; ++line) {
        const LineControlRows& controls = LineControls(line);
        const float volume = FaderVolume(panel, controls.slider);
        if (!(volume > 0.0f)) continue;
        // Both instruments of a line sound when both are on; the hole never chooses.
        const std::array<int32_t, 2>& samples = sequencer.sound.LineSampleTable[static_cast<std::size_t>(line)];
        // Lines go in ascending order and side A before side B, so the same panel and pattern
        // always list their hits in the same order and compare equal in PublishStepScore.
        for (const auto& [row, side] : {std::pair{controls.switchA, kSideA}, std::pair{controls.switchB, kSideB}}) {
            if (!SwitchBit(panel, row)) continue;
            for (int step = 0; step < kPatternSteps; ++step) {
                if (!transport.livePattern[static_cast<std::size_t>(line)][static_cast<std::size_t>(step)]) continue;
                // The count is also the index of the next free slot. A line adds at most two hits
                // to a step, so a step needs room for twice kPatternLines.
                uint8_t& count = score.counts[static_cast<std::size_t>(step)];
                score.hits[static_cast<std::size_t>(step)][count++] = {
                    samples[static_cast<std::size_t>(side)], volume, static_cast<int8_t>(InstrumentNumber(line, side))};
            }
        }
    }
    return score;
}

void PublishStepScore(SequencerPart& sequencer) {
    StepScore score = ComposeStepScore(sequencer);
    if (score == sequencer.publishedScore) return;
    sequencer.publishedScore = score;
    // The lambda holds a local by reference, so it must have run by the time EditTimeline returns.
    sequencer.sound.audioEngine.EditTimeline([&score](StepTimeline& timeline) { timeline.score = score; });
}

void StartPlaying(SequencerPart& sequencer, platform::WindowHandle window, bool soundFirstStep) {
    Transport& transport = sequencer.transport;
    transport.running = true;
    transport.currentStep = 0;
    // Composed before the edit because Align copies it; the timeline then starts with the current
    // pattern instead of the last published one.
    sequencer.publishedScore = ComposeStepScore(sequencer);
    sequencer.playheadGeneration = sequencer.sound.audioEngine.EditTimeline([&](StepTimeline& timeline) {
        Align(sequencer, timeline);
        return StartTimeline(timeline, soundFirstStep);
    });
    UpdatePlayheadTimer(sequencer, window);
}

// The current step stays where the run ended; StartPlaying is what sets it back to 0. Taking over
// the new generation makes ShowTimeline drop events still queued under an older one.
void StopPlaying(SequencerPart& sequencer, platform::WindowHandle window) {
    sequencer.transport.running = false;
    sequencer.playheadGeneration =
        sequencer.sound.audioEngine.EditTimeline([](StepTimeline& timeline) { return StopTimeline(timeline); });
    UpdatePlayheadTimer(sequencer, window);
}

// The stored generation is left alone here, so a tempo change does not by itself discard steps
// waiting to be shown.
void PassTempo(SequencerPart& sequencer) {
    const double bpm = sequencer.panel.tempoBpm;
    sequencer.sound.audioEngine.EditTimeline([bpm](StepTimeline& timeline) { SetTimelineTempo(timeline, bpm); });
}

void PassLength(SequencerPart& sequencer) {
    const uint64_t length = sequencer.transport.sequenceLength;
    sequencer.playheadGeneration = sequencer.sound.audioEngine.EditTimeline(
        [length](StepTimeline& timeline) { return SetTimelineLength(timeline, length); });
}

void PassClockSource(SequencerPart& sequencer, platform::WindowHandle window) {
    sequencer.sound.audioEngine.EditTimeline([&](StepTimeline& timeline) {
        Align(sequencer, timeline);
        // A choice of clock, even of the one in use, counts the bytes to the next step afresh.
        timeline.clockTicks = 0;
    });
    UpdatePlayheadTimer(sequencer, window);
}

void ShowStepPlayed(SequencerPart& sequencer, platform::WindowHandle window, uint64_t step) {
    Transport& transport = sequencer.transport;
    if (!transport.running) return;
    // A length of 0 falls back to the full pattern, which keeps the remainder below from dividing
    // by zero. With length 16, step 35 shows as column 3.
    const uint64_t length = transport.sequenceLength != 0 ? transport.sequenceLength : kPatternSteps;
    const uint64_t previous = transport.currentStep;
    transport.currentStep = step % length;
    UpdateBeatLamp(transport, window);
    if (!transport.patternView) {
        // The counter has already moved on, so redrawing the previous column takes the light off
        // it and redrawing the new one puts it on.
        RedrawStepColumn(transport, window, previous);
        RedrawStepColumn(transport, window, transport.currentStep);
    }
    // Several events may be handled in one call; painting after each keeps their redraws from
    // merging into a single picture.
    platform::PaintWindowNow(window);
}

namespace {

void ShowRunChange(SequencerPart& sequencer, platform::WindowHandle window, bool running, uint64_t step) {
    Transport& transport = sequencer.transport;
    const uint64_t previous = transport.currentStep;
    transport.running = running;
    // A step beyond the length goes to 0 and is not wrapped: with length 12, step 14 gives 0 here
    // but 2 in ShowStepPlayed. A length of 0 gives 0 as well.
    transport.currentStep = step < transport.sequenceLength ? step : 0;
    RedrawRunSwitch(window);
    if (!transport.patternView) {
        RedrawStepColumn(transport, window, previous);
        RedrawStepColumn(transport, window, transport.currentStep);
    }
    UpdateBeatLamp(transport, window);
    UpdatePlayheadTimer(sequencer, window);
    platform::PaintWindowNow(window);
}

}  // namespace

void ShowTimeline(SequencerPart& sequencer, platform::WindowHandle window) {
    AudioEngine& engine = sequencer.sound.audioEngine;
    TimelineEvent event;
    while (engine.PopTimelineEvent(event)) {
        // Checked before anything else, so an event from before the latest start, stop or length
        // change affects neither the panel nor the lateness record.
        if (event.generation != sequencer.playheadGeneration) continue;
        if (event.renderedAt != 0) {
            // The time stamp is read as nanoseconds of the steady clock, so it has to be taken
            // from that same clock; 0 stands for no stamp.
            const auto rendered = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(event.renderedAt));
            RecordStepLateness(sequencer.stepLateness, std::chrono::steady_clock::now() - rendered);
        }
        switch (event.kind) {
            case TimelineEvent::Kind::step:
                ShowStepPlayed(sequencer, window, event.step);
                break;
            case TimelineEvent::Kind::started:
            case TimelineEvent::Kind::continued:
                ShowRunChange(sequencer, window, true, event.step);
                break;
            case TimelineEvent::Kind::stopped:
                ShowRunChange(sequencer, window, false, event.step);
                break;
        }
    }
}

void UpdatePlayheadTimer(SequencerPart& sequencer, platform::WindowHandle window) {
    // An external source may start a run at any time.
    const bool wanted = sequencer.transport.running || sequencer.transport.source != StepSource::internalTempo;
    // Returning when nothing changes avoids setting a running timer again. If the window does not
    // exist the flag keeps its old value, so a later call can still make the change.
    if (wanted == sequencer.playheadTimerRunning || !platform::WindowExists(window)) return;
    sequencer.playheadTimerRunning = wanted;
    if (wanted) {
        platform::SetWindowTimer(window, kPlayheadTimerId, kPlayheadPeriodMs);
    } else {
        platform::KillWindowTimer(window, kPlayheadTimerId);
    }
}

}  // namespace quillmark
