// A step must sound within its own message: the way from the step to the voices neither
// allocates nor draws. Allocations are counted on this thread only, while a flag is up.

#include "tests/controls/ControlsFixture.h"
#include "tests/support/ReplacedNew.h"

namespace {

thread_local bool countingAllocations = false;
thread_local int allocations = 0;

}  // namespace

void OnAllocation(void*, std::size_t) {
    if (countingAllocations) ++allocations;
}

namespace quillmark::controls_test {
namespace {

class StepSoundPath : public ControlsTest {};

TEST_F(StepSoundPath, SoundingEveryInstrumentOfAFullPatternNeitherAllocatesNorDraws) {
    for (auto& line : transport.livePattern) line.fill(true);
    for (int line = 0; line < kPatternLines; ++line) {
        SetFader(line, 650);
        panel.toggleBits.set(static_cast<std::size_t>(LineControls(line).switchA));
        panel.toggleBits.set(static_cast<std::size_t>(LineControls(line).switchB));
    }
    TriggerStep(sequencer, 0);  // lets any one-time lookup happen before counting
    SilenceEngine();

    allocations = 0;
    countingAllocations = true;
    for (uint64_t step = 0; step < kPatternSteps; ++step) TriggerStep(sequencer, step);
    countingAllocations = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(sound.audioEngine.ActiveVoiceCount(), kVoiceCount);  // 192 triggers fill every slot
    EXPECT_EQ(InvalidationCount(), 0u);
    EXPECT_EQ(headless::PaintNowCount(window_), 0);
}

std::vector<int>* volatile escaped = nullptr;

TEST_F(StepSoundPath, TheCounterSeesAnAllocation) {
    allocations = 0;
    countingAllocations = true;
    escaped = new std::vector<int>(8);
    countingAllocations = false;
    delete escaped;
    EXPECT_GE(allocations, 1);
}

}  // namespace
}  // namespace quillmark::controls_test
