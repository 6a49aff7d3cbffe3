// A rhythm played with the real instruments through the real engine, worked from the panel
// as a musician would: what the output blocks hold after each press and step.

#include "tests/controls/ControlsFixture.h"

namespace quillmark::controls_test {
namespace {

class Playing : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        LoadInstruments(sound);
        ASSERT_GE(Sample(5, kSideB), 0) << "the bass drum did not load";
    }

    // Fader slider_006 to the top, bass drum sw_017 on, keys 81 and 85 punched (line 5,
    // steps 0 and 4), all from the panel.
    void PunchTheBassDrumRhythm() {
        const Point fader = Centre("slider_006");
        ASSERT_TRUE(Press(fader));
        FaderDrag(sequencer, window_, fader.x + 5000);  // far past the top of the travel
        Release();
        ASSERT_EQ(LineVolume(panel, 5), 1.0f);
        ASSERT_TRUE(Press("sw_017"));
        for (const char* key : {"bottone_081", "bottone_085"}) {
            ASSERT_TRUE(Press(key));
            Release();
        }
    }

    // The samples of the voices starting on the frame PlayNextStep stopped after.
    std::vector<int32_t> VoicesStartedByTheLastStep() {
        const uint64_t stepFrame = sound.audioEngine.RenderedFrameCount() - 1;
        std::vector<int32_t> samples;
        for (int slot = 0; slot < kVoiceCount; ++slot) {
            const Voice v = sound.audioEngine.VoiceAt(slot);
            if (v.active && v.startFrame == stepFrame) samples.push_back(v.sampleIndex);
        }
        return samples;
    }

    // The onset's loudest sample: the first block after a start, step 0 on its first frame.
    int32_t OnsetPeak() {
        StopPlaying(sequencer, window_);
        SilenceEngine();
        StartPlaying(sequencer, window_);
        return NextBlockPeak();
    }
};

TEST_F(Playing, TheRunSwitchPlaysTheBassDrumOnItsStepsOnly) {
    ASSERT_NO_FATAL_FAILURE(PunchTheBassDrumRhythm());
    ASSERT_TRUE(Press("sw_007"));
    EXPECT_GT(NextBlockPeak(), 1000);  // the first beat sounds in the block after the press
    EXPECT_EQ(Triggers().size(), 1u);
    // Rendering the steps lets voices end, so what each step started is told by its frame.
    for (uint64_t step = 1; step <= 3; ++step) {
        ASSERT_TRUE(PlayNextStep(sequencer, window_));
        EXPECT_EQ(transport.currentStep, step);
        EXPECT_TRUE(VoicesStartedByTheLastStep().empty()) << step;  // steps without a hole start nothing
    }
    ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(transport.currentStep, 4u);
    EXPECT_EQ(VoicesStartedByTheLastStep(), (std::vector<int32_t>{Sample(5, kSideB)}));

    ASSERT_TRUE(Press("sw_008"));
    EXPECT_EQ(NextBlockPeak(), 0);
    for (int step = 0; step < 16; ++step) ASSERT_TRUE(PlayNextStep(sequencer, window_));
    EXPECT_EQ(NextBlockPeak(), 0);
}

TEST_F(Playing, TheFaderAndTheVolumeKnobSetTheLevel) {
    UseDesignSizedWindow();  // so the fader can stop on any design pixel
    ASSERT_NO_FATAL_FAILURE(PunchTheBassDrumRhythm());
    const int32_t full = OnsetPeak();
    ASSERT_GT(full, 1000);

    // Half travel is half the amplitude (6 dB down).
    const int fader = Row("slider_006");
    const Point handle = Centre(fader);
    ASSERT_TRUE(Press(handle));
    FaderDrag(sequencer, window_, handle.x - 325);
    Release();
    ASSERT_EQ(panel.sliderOffsets[fader], 325);
    const int32_t half = OnsetPeak();
    EXPECT_NEAR(half, full * 0.5, 1.0);

    // The volume knob at 0.5 is a quarter of that (another 12 dB down).
    const Point knob = Centre("rotary_001");
    ASSERT_TRUE(Press(knob));
    KnobDrag(sequencer, window_, knob.y + 210);
    Release();
    ASSERT_EQ(panel.volumeKnob.value, 0.5);
    EXPECT_NEAR(OnsetPeak(), half * 0.25, 1.0);
}

}  // namespace
}  // namespace quillmark::controls_test
