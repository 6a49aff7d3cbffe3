#pragma once
// Playing a machine's timeline in a test without a device: rendering frames from the engine
// is what a device's periods do, so steps sound where the timeline puts them, and the panel
// shows them once the GUI side looks (ShowTimeline), as the playhead timer does.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/Window.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"
#include "tests/support/EngineProbe.h"

namespace quillmark::testing {

// Renders `frames` frames into nowhere, a block at a time.
inline void RenderFrames(AudioEngine& engine, uint64_t frames) {
    std::array<int16_t, 2 * kBlockFrames> scratch;
    while (frames > 0) {
        const auto now = static_cast<uint32_t>(frames < kBlockFrames ? frames : kBlockFrames);
        engine.RenderBlock(scratch.data(), now);
        frames -= now;
    }
}

// The next step the timeline plays (the first of a run just started included), rendered a
// frame past it and shown on the panel. False when none came within `limitFrames` (a
// stopped transport, a clock source that is silent).
inline bool PlayNextStep(SequencerPart& sequencer, platform::WindowHandle window, uint64_t limitFrames = 400'000) {
    PublishStepScore(sequencer);
    AudioEngine& engine = sequencer.sound.audioEngine;
    const uint64_t before = engine.TimelineFiguresNow().steps;
    bool played = false;
    for (uint64_t rendered = 0; rendered < limitFrames && !played; ++rendered) {
        RenderFrames(engine, 1);
        played = engine.TimelineFiguresNow().steps != before;
    }
    ShowTimeline(sequencer, window);
    return played;
}

inline void PlaySteps(SequencerPart& sequencer, platform::WindowHandle window, int count) {
    for (int i = 0; i < count; ++i) PlayNextStep(sequencer, window);
}

// Plays on until the panel shows `step`, a step at least; a stopped transport is started
// first (the run switch's start, step 0 being the first step played). False when the step
// did not come within two rounds of the pattern.
inline bool PlayUntilStep(SequencerPart& sequencer, platform::WindowHandle window, uint64_t step) {
    if (!sequencer.transport.running) {
        StartPlaying(sequencer, window);
        if (!PlayNextStep(sequencer, window)) return false;
        if (sequencer.transport.currentStep == step) return true;
    }
    for (int i = 0; i < 2 * kTimelineSteps; ++i) {
        if (!PlayNextStep(sequencer, window)) return false;
        if (sequencer.transport.currentStep == step) return true;
    }
    return false;
}

// The voices `step` starts when the run comes to it: the run (started if stopped) is played
// up to the step before, the engine silenced, then the step played. None when it never came.
inline std::optional<std::vector<Trigger>> VoicesOfStep(SequencerPart& sequencer, platform::WindowHandle window,
                                                        uint64_t step) {
    const uint64_t length = sequencer.transport.sequenceLength;
    if (!PlayUntilStep(sequencer, window, (step + length - 1) % length)) return std::nullopt;
    SilenceEngine(sequencer.sound.audioEngine);
    if (!PlayNextStep(sequencer, window) || sequencer.transport.currentStep != step) return std::nullopt;
    return SoundingVoices(sequencer.sound.audioEngine);
}

// What the timeline told since the last look, oldest first, for a test that checks frames
// rather than the panel (the panel then never sees these).
inline std::vector<TimelineEvent> TakeTimelineEvents(AudioEngine& engine) {
    std::vector<TimelineEvent> events;
    TimelineEvent event;
    while (engine.PopTimelineEvent(event)) events.push_back(event);
    return events;
}

// Renders `frames` frames in one span and returns them (2 x frames values, interleaved).
inline std::vector<int16_t> RenderOneSpan(AudioEngine& engine, uint32_t frames) {
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames));
    engine.RenderBlock(out.data(), frames);
    return out;
}

}  // namespace quillmark::testing
