// A step must sound inside the period that plays it: the audio thread's way from the
// timeline's step to the voices neither allocates nor draws. Allocations are counted on this
// thread only, while a flag is up.

#include <array>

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

class StepSoundPath : public ControlsTest {
protected:
    // Every key of every line punched, every instrument on, every fader up: the busiest path.
    void PunchEveryInstrument() {
        for (auto& line : transport.livePattern) line.fill(true);
        for (int line = 0; line < kPatternLines; ++line) {
            SetFader(line, 650);
            panel.toggleBits.set(static_cast<std::size_t>(LineControls(line).switchA));
            panel.toggleBits.set(static_cast<std::size_t>(LineControls(line).switchB));
        }
    }
};

TEST_F(StepSoundPath, PlayingEveryInstrumentOfAFullPatternNeitherAllocatesNorDraws) {
    PunchEveryInstrument();
    StartPlaying(sequencer, window_);
    testing::RenderFrames(sound.audioEngine, 1);  // lets any one-time lookup happen before counting
    ClearRecords();
    const uint64_t before = sound.audioEngine.TimelineFiguresNow().steps;
    ASSERT_EQ(before, 1u);

    // Sixteen steps at 120 BPM, in the periods a device asks for.
    std::array<int16_t, 2 * kBlockFrames> period;
    allocations = 0;
    countingAllocations = true;
    for (uint64_t frames = 1; frames < 16 * 6000 + 1; frames += kBlockFrames) {
        sound.audioEngine.RenderBlock(period.data(), kBlockFrames);
    }
    countingAllocations = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(sound.audioEngine.TimelineFiguresNow().steps, before + 16);
    EXPECT_EQ(sound.audioEngine.ActiveVoiceCount(), kVoiceCount);  // 192 voices fill every slot
    EXPECT_EQ(InvalidationCount(), 0u);
    EXPECT_EQ(headless::PaintNowCount(window_), 0);
}

TEST_F(StepSoundPath, SendingClockAndNotesOutBesideTheVoicesNeitherAllocates) {
    PunchEveryInstrument();
    sound.audioEngine.EditTimeline([](StepTimeline& t) {
        SetTimelineClockOut(t, true);
        SetTimelineNotesOut(t, true);
    });
    StartPlaying(sequencer, window_);
    std::array<int16_t, 2 * kBlockFrames> period;
    platform::PeriodMidiOut room;
    sound.audioEngine.RenderBlock(period.data(), kBlockFrames, &room);
    uint64_t notes = 0, clocks = 0;
    allocations = 0;
    countingAllocations = true;
    for (uint64_t frames = kBlockFrames; frames < 16 * 6000 + 1; frames += kBlockFrames) {
        room.count = 0;
        sound.audioEngine.RenderBlock(period.data(), kBlockFrames, &room);
        for (uint32_t i = 0; i < room.count; ++i) {
            notes += room.messages[i].bytes[0] == 0x99;
            clocks += room.messages[i].bytes[0] == 0xF8;
        }
    }
    countingAllocations = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(notes, 16u * kInstrumentCount);
    EXPECT_EQ(clocks, 16u * 6u);
    EXPECT_EQ(room.refused, 0u);
}

TEST_F(StepSoundPath, MixingTheInstrumentOutputsBesideTheVoicesNeitherAllocates) {
    PunchEveryInstrument();
    sound.audioEngine.SetInstrumentOutputs(true);  // their room is made here, off the audio thread
    StartPlaying(sequencer, window_);
    std::array<int16_t, 2 * kBlockFrames> period;
    std::array<std::array<float, kBlockFrames>, kInstrumentCount> outputs;
    std::array<float*, kInstrumentCount> buffers;
    for (std::size_t i = 0; i < buffers.size(); ++i) buffers[i] = outputs[i].data();
    sound.audioEngine.RenderBlock(period.data(), kBlockFrames, buffers);
    float loudest = 0.0f;
    allocations = 0;
    countingAllocations = true;
    for (uint64_t frames = kBlockFrames; frames < 16 * 6000 + 1; frames += kBlockFrames) {
        sound.audioEngine.RenderBlock(period.data(), kBlockFrames, buffers);
        for (const auto& output : outputs) {
            for (const float v : output) loudest = std::max(loudest, v);
        }
    }
    countingAllocations = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_GT(loudest, 0.0f) << "the outputs were mixed";
}

TEST_F(StepSoundPath, QueuingClockAndNotesOutForASenderByTimeNeitherAllocates) {
    // A device whose client carries no MIDI out: the messages go to the sending thread's queue.
    PunchEveryInstrument();
    sound.audioEngine.EditTimeline([](StepTimeline& t) {
        SetTimelineClockOut(t, true);
        SetTimelineNotesOut(t, true);
    });
    sound.audioEngine.SetMidiOutByTime(true);
    StartPlaying(sequencer, window_);
    std::array<int16_t, 2 * kBlockFrames> period;
    sound.audioEngine.RenderBlock(period.data(), kBlockFrames);
    uint64_t notes = 0, clocks = 0;
    int64_t lastDue = 0;
    bool inOrder = true;
    TimedMidiMessage message;
    const auto drain = [&] {
        while (sound.audioEngine.PopTimedMidiOut(message)) {
            notes += message.bytes[0] == 0x99;
            clocks += message.bytes[0] == 0xF8;
            inOrder = inOrder && message.dueAt >= lastDue;
            lastDue = message.dueAt;
        }
    };
    drain();
    notes = clocks = 0;
    allocations = 0;
    for (uint64_t frames = kBlockFrames; frames < 16 * 6000 + 1; frames += kBlockFrames) {
        countingAllocations = true;
        sound.audioEngine.RenderBlock(period.data(), kBlockFrames);
        countingAllocations = false;
        drain();  // as the sending thread would, off the audio thread
    }
    sound.audioEngine.SetMidiOutByTime(false);

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(notes, 16u * kInstrumentCount);
    EXPECT_EQ(clocks, 16u * 6u);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(sound.audioEngine.TimedMidiOutRefused(), 0u);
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
