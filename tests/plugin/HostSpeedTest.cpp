// The host's speed: a change where the host goes on from where it was keeps the step it is
// in from sounding again, and the steps after it come on the new speed's grid; a jump of
// the host's frame (a relocate) sounds the step of its place.

#include <gtest/gtest.h>

#include <vector>

#include "plugin/PluginMachine.h"

namespace quillmark::plugin {
namespace {

struct Change {
    uint64_t at;        // output frame of the new position
    int64_t hostFrame;  // the host's frame there
    double speed;
};

// Steps the timeline played after `frames` output frames, the host at 120 BPM from frame 0.
uint64_t StepsPlayed(const std::vector<Change>& changes, uint64_t frames) {
    PluginMachine machine(48000);
    ApplyControls(machine, DefaultControls());
    std::vector<float> left(512), right(512);
    std::size_t next = 0;
    for (uint64_t done = 0; done < frames; done += 512) {
        uint32_t at = 0;
        const auto block = static_cast<uint32_t>(std::min<uint64_t>(512, frames - done));
        for (; next < changes.size() && changes[next].at < done + block; ++next) {
            const auto offset = static_cast<uint32_t>(changes[next].at - done);
            if (offset > at) RenderFrames(machine, {left.data(), right.data(), {}}, at, offset - at);
            at = offset;
            NoteHostPosition(machine, {true, changes[next].hostFrame, true, changes[next].speed, true, 120.0}, at);
        }
        if (block > at) RenderFrames(machine, {left.data(), right.data(), {}}, at, block - at);
        EndBlock(machine, block);
    }
    return machine.sound.audioEngine.TimelineFiguresNow().steps;
}

TEST(HostSpeed, ASpeedChangeGoesOnWithoutSoundingTheStepAgain) {
    struct Case {
        const char* name;
        std::vector<Change> changes;
        uint64_t frames;
        uint64_t steps;
    };
    const std::vector<Case> cases{
        // 120 BPM: a step each 6 000 frames.
        {"steady", {{0, 0, 1.0}}, 12001, 3},
        // Half speed from output frame 3 000 (host frame 3 000, inside step 0): step 1 is at
        // host frame 6 000, 6 000 output frames later.
        {"half speed inside a step", {{0, 0, 1.0}, {3000, 3000, 0.5}}, 8999, 1},
        {"half speed, the next step", {{0, 0, 1.0}, {3000, 3000, 0.5}}, 9001, 2},
        {"double speed inside a step", {{0, 0, 1.0}, {3000, 3000, 2.0}}, 4501, 2},
        // A relocate to host frame 3 000 from output frame 1 000 sounds step 0 of its place.
        {"a relocate", {{0, 0, 1.0}, {1000, 3000, 1.0}}, 2000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepsPlayed(c.changes, c.frames), c.steps);
    }
}

}  // namespace
}  // namespace quillmark::plugin
