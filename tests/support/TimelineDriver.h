#pragma once
// Playing a machine's timeline in a test without a device: rendering frames from the engine
// is what a device's periods do, so steps sound where the timeline puts them, and the panel
// shows them once the GUI side looks (ShowTimeline), as the playhead timer does.

#include <array>
#include <cstdint>

#include "audio/AudioEngine.h"
#include "platform/Window.h"
#include "sequencer/Playhead.h"
#include "sequencer/SequencerPart.h"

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

}  // namespace quillmark::testing
