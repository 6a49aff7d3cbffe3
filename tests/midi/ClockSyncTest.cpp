// Following an external MIDI clock: the measured tempo, the steps on every sixth clock byte
// and the transport bytes.

#include <algorithm>
#include <cmath>
#include <utility>

#include <cstdio>
#include <functional>

#include "cards/PunchCard.h"
#include "midi/ClockTempoSpread.h"
#include "panel/TopBarLayout.h"
#include "sequencer/AppMessages.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/ControlGlide.h"
#include "sequencer/Knobs.h"
#include "sequencer/Tempo.h"
#include "tests/midi/MidiFixture.h"

namespace quillmark::midi_test {
namespace {

class ClockSync : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        // One line that sounds on every step, so a step shows in the voices.
        panel.toggleBits.set(static_cast<std::size_t>(LineControls(0).switchA));
        SetFader(0, kFaderTravel);
        for (int step = 0; step < kPatternSteps; ++step) Punch(0, step);
        SelectMidiClock(midi(), window_);
    }
    void Clocks(int count, double interval) {
        for (int i = 0; i < count; ++i) {
            Advance(interval);
            Clock();
        }
    }
};

struct TempoCase {
    const char* what;
    std::vector<double> intervals;  // seconds before each clock byte after the first
    double bpm;
};

TEST_F(ClockSync, TheTempoIsMeasuredAcrossTheLatestIntervalsWithSmoothing) {
    const double window = 1.0 / 48 + 1.0 / 40;
    const TempoCase cases[] = {
        {"the first byte after a reset only records its time", {}, 0.0},
        {"bytes 1/48 s apart are 120 BPM at once", {1.0 / 48}, 120.0},
        {"a slower interval counts once the next byte shows it was on time, across both",
         {1.0 / 48, 1.0 / 40, 1.0 / 48}, 120.0 * 0.88 + 0.12 * 60.0 * 2 / (24 * window)},
        {"a byte under 0.1 ms after the last brings no new measurement", {1.0 / 48, 0.00005}, 120.0},
    };
    for (const TempoCase& c : cases) {
        SelectMidiClock(midi(), window_);
        Clock();
        for (double interval : c.intervals) {
            Advance(interval);
            Clock();
        }
        EXPECT_NEAR(midi().midiClock.midiBpm, c.bpm, 1e-5) << c.what;
        EXPECT_TRUE(midi().midiClock.clockSeen) << c.what;
    }
}

// Handles a clock of `bpm` as a driver hands it over: every byte at the end of the period
// it arrived in (and `extra` later for every other one); the range midiBpm then keeps.
std::pair<double, double> TempoRangeHandedOverPerPeriod(MidiPart& midi, double bpm, double period, double extra) {
    const double interval = 60.0 / (bpm * 24);
    double low = 1e9, high = 0.0, last = 0.0;
    for (int k = 0; k < 1200; ++k) {
        const double handled = std::ceil(k * interval / period) * period + (k % 2) * extra;
        MidiTest::Advance(handled - last);
        last = handled;
        HandleMidiMessage(midi, nullptr, 0xF8);
        if (k >= 400) {
            low = std::min(low, midi.midiClock.midiBpm);
            high = std::max(high, midi.midiClock.midiBpm);
        }
    }
    return {low, high};
}

TEST_F(ClockSync, ATempoHandedOverOncePerDriverPeriodIsStillReadTrue) {
    struct Case {
        double bpm, period, extra, within;
    };
    // JACK at 512 and 256 frames, with and without scheduling noise on the GUI thread. The
    // window spans a second or two, so the hand-over's error is a share of the tempo.
    for (const Case& c : {Case{133.0, 512.0 / 48000, 0.0, 0.3}, Case{133.0, 512.0 / 48000, 0.0007, 0.3},
                          Case{90.0, 256.0 / 48000, 0.0, 0.3}, Case{240.0, 512.0 / 48000, 0.00003, 1.5}}) {
        SelectMidiClock(midi(), window_);
        const auto [low, high] = TempoRangeHandedOverPerPeriod(midi(), c.bpm, c.period, c.extra);
        EXPECT_GT(low, c.bpm - c.within) << c.bpm << " BPM, period " << c.period;
        EXPECT_LT(high, c.bpm + c.within) << c.bpm << " BPM, period " << c.period;
    }
}

TEST_F(ClockSync, BytesHandedOverInPairsKeepTheirTempo) {
    for (int pair = 0; pair < 200; ++pair) {
        Advance(2.0 / 48 - 0.00005);
        Clock();
        Advance(0.00005);
        Clock();
    }
    EXPECT_NEAR(midi().midiClock.midiBpm, 120.0, 0.5);
}

TEST_F(ClockSync, ASteadyClockConvergesOnItsTempoWhateverTheStartingPoint) {
    Clocks(1, 1.0 / 48);
    Clocks(200, 60.0 / (133.0 * 24));
    EXPECT_NEAR(midi().midiClock.midiBpm, 133.0, 0.01);
    EXPECT_DOUBLE_EQ(TempoShown(midi()), midi().midiClock.midiBpm);
    EXPECT_TRUE(TempoFollowsMidiClock(midi()));
}

TEST_F(ClockSync, TheTempoReadOutIsRepaintedWhenWhatItShowsChangesNotOnEveryByte) {
    const PixelRect readout = GrowRect(TopBarLayout(kUsualClient.width).tempo, 2);
    ClearRecords();
    Clock();
    EXPECT_EQ(TimesInvalidated(readout), 1) << "the first byte shows the clock arrived";
    Clocks(300, 60.0 / (133.0 * 24));
    ClearRecords();
    Clocks(100, 60.0 / (133.0 * 24));
    EXPECT_EQ(TimesInvalidated(readout), 0) << "a steady 133.0 stays painted";
    Clocks(24, 60.0 / (100.0 * 24));
    EXPECT_GE(TimesInvalidated(readout), 1) << "a new tempo shows";
    EXPECT_LT(TimesInvalidated(readout), 24);
}

TEST_F(ClockSync, EverySixthClockByteWhileRunningIsOneStep) {
    Message(0xFA);
    ASSERT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_EQ(Triggers().size(), 1u) << "start sounds step 0";
    SilenceEngine();
    Clocks(5, 0.02);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_TRUE(Triggers().empty());
    Clocks(1, 0.02);
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_FALSE(Triggers().empty());
    Clocks(6 * 15, 0.02);
    EXPECT_EQ(transport.currentStep, 0u) << "wraps at the length";
}

// The MIDI thread stamps each byte as it arrives; a start and every sixth clock byte are
// due then, however late the GUI thread handles them.
TEST_F(ClockSync, StepsAreDueWhenTheirByteArrivedNotWhenItIsHandled) {
    SetMidiClockCounter(midi(), SteadyCounter, kTicksPerSecond);
    const FrameTime origin = FrameTime{} + std::chrono::hours(3);
    sound.audioEngine.AnchorOutputClock(origin);
    const uint64_t base = sound.audioEngine.RenderedFrameCount();
    const auto frameOf = [&](std::chrono::milliseconds at) { return base + static_cast<uint64_t>(at.count()) * 48 + 1200; };
    HandleMidiMessage(midi(), window_, 0xFA, origin + std::chrono::milliseconds(3));
    ASSERT_EQ(Triggers().size(), 1u);
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, frameOf(std::chrono::milliseconds(3)));
    // Clock bytes 20 ms apart (125 BPM): the sixth ends step 1 at 123 ms.
    for (int i = 1; i <= 6; ++i) {
        const std::chrono::milliseconds at(3 + 20 * i);
        // The device plays on meanwhile, up to the byte's arrival.
        std::vector<int16_t> block(2 * kBlockFrames);
        while (sound.audioEngine.RenderedFrameCount() + kBlockFrames <= base + static_cast<uint64_t>(at.count()) * 48) {
            sound.audioEngine.RenderBlock(block.data(), kBlockFrames);
        }
        HandleMidiMessage(midi(), window_, 0xF8, origin + at);
    }
    EXPECT_EQ(transport.currentStep, 1u);
    ASSERT_EQ(Triggers().size(), 2u);
    EXPECT_EQ(sound.audioEngine.VoiceAt(1).startFrame, frameOf(std::chrono::milliseconds(123)));
    EXPECT_NEAR(midi().midiClock.midiBpm, 125.0, 1e-9) << "measured on the arrival times";
    // The second measurement, on handling times, saw the same bytes.
    EXPECT_EQ(midi().clockTempoSpread.onHandling.clockCount, 6u);
    sound.audioEngine.ForgetOutputClock();
}

TEST_F(ClockSync, ClockBytesWhileStoppedOrOnTheInternalClockAdvanceNothingButAreMeasured) {
    Clocks(12, 1.0 / 48);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_NEAR(midi().midiClock.midiBpm, 120.0, 1e-5);

    SelectInternalClock(midi(), window_);
    transport.running = true;
    StopStepClock(sequencer.stepClock);
    Clocks(13, 1.0 / 48);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_NEAR(midi().midiClock.midiBpm, 120.0, 1e-5);
    EXPECT_EQ(SyncLine(), "SYNC: INTERNAL BPM: 120.00") << "the panel tempo, not the measured one";
    EXPECT_DOUBLE_EQ(TempoShown(midi()), panel.tempoBpm);
    transport.running = false;
}

TEST_F(ClockSync, TransportBytesAreIgnoredOnTheInternalClockAndStopWhileStopped) {
    ClearRecords();
    Message(0xFC);
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(headless::PaintNowCount(window_), 0) << "a stop while stopped does nothing at all";

    SelectInternalClock(midi(), window_);
    for (uint8_t byte : {uint8_t{0xFA}, uint8_t{0xFB}}) {
        Message(byte);
        EXPECT_FALSE(transport.running) << int{byte};
    }
    transport.running = true;
    transport.currentStep = 3;
    Message(0xFC);
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 3u);
    transport.running = false;
    StopStepClock(sequencer.stepClock);
}

TEST_F(ClockSync, ContinueResumesWhereStopLeftWithoutSoundingThatStepAgain) {
    Message(0xFA);
    Clocks(6 * 3, 0.02);
    ASSERT_EQ(transport.currentStep, 3u);
    Message(0xFC);
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(transport.currentStep, 3u);
    Clocks(12, 0.02);
    EXPECT_EQ(transport.currentStep, 3u);
    SilenceEngine();

    Message(0xFB);
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 3u);
    EXPECT_TRUE(Triggers().empty()) << "step 3 sounded before the stop";
    Clocks(6, 0.02);
    EXPECT_EQ(transport.currentStep, 4u);
    EXPECT_FALSE(Triggers().empty());
    EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_007"))));
}

TEST_F(ClockSync, StartRestartsFromStepZeroAndCountsSixFromThere) {
    Message(0xFA);
    Clocks(4, 0.02);
    Message(0xFA);
    EXPECT_EQ(transport.currentStep, 0u);
    Clocks(5, 0.02);
    EXPECT_EQ(transport.currentStep, 0u) << "the count restarted at the second start";
    Clocks(1, 0.02);
    EXPECT_EQ(transport.currentStep, 1u);
}

TEST_F(ClockSync, TheSyncLineSaysWhichClockRulesAndWhetherItArrived) {
    EXPECT_EQ(SyncLine(), "SYNC: MIDI CLOCK Waiting for clock...");
    Clock();
    EXPECT_EQ(SyncLine(), "SYNC: MIDI CLOCK Waiting for clock...") << "one byte measures nothing";
    Clocks(1, 60.0 / (133.0 * 24));
    EXPECT_EQ(SyncLine(), "SYNC: MIDI CLOCK BPM: 133.00");
    EXPECT_NEAR(TempoShown(midi()), 133.0, 1e-5);
    SelectMidiClock(midi(), window_);
    EXPECT_EQ(SyncLine(), "SYNC: MIDI CLOCK Waiting for clock...") << "choosing resets the measurement";
    EXPECT_DOUBLE_EQ(TempoShown(midi()), panel.tempoBpm);
    SelectInternalClock(midi(), window_);
    EXPECT_EQ(SyncLine(), "SYNC: INTERNAL BPM: 120.00");
    EXPECT_FALSE(TempoFollowsMidiClock(midi()));
}

TEST_F(ClockSync, ChoosingTheMidiClockKeepsTheTransportButStopsTheStepClock) {
    SelectInternalClock(midi(), window_);
    transport.running = true;
    SyncStepClock(sequencer, window_);
    {
        const std::lock_guard lock(sequencer.stepClock.mutex);
        ASSERT_TRUE(sequencer.stepClock.clockRunning);
    }
    SelectMidiClock(midi(), window_);
    EXPECT_TRUE(transport.running);
    {
        const std::lock_guard lock(sequencer.stepClock.mutex);
        EXPECT_FALSE(sequencer.stepClock.clockRunning);
    }
    EXPECT_TRUE(Invalidated(GrowRect(TopBarLayout(kUsualClient.width).tempo, 2)));
    SelectInternalClock(midi(), window_);
    {
        const std::lock_guard lock(sequencer.stepClock.mutex);
        EXPECT_TRUE(sequencer.stepClock.clockRunning) << "back on the internal clock the running machine goes on";
    }
    transport.running = false;
    StopStepClock(sequencer.stepClock);
}

// In pattern view the keys show the pattern, not the playing step, and the mixer is muted.
TEST_F(ClockSync, InPatternViewTheTransportBytesNeitherSoundNorRedrawAStep) {
    struct Case {
        bool patternView;
        std::vector<uint8_t> bytes;  // the last is the one watched; the step is then 2
        int triggers;
        bool columnRedrawn;
    };
    const Case cases[] = {
        {false, {0xFA}, 1, true},
        {true, {0xFA}, 0, false},
        {false, {0xFC, 0xFB}, 0, true},
        {true, {0xFC, 0xFB}, 0, false},
        {false, {0xFB, 0xFC}, 0, true},
        {true, {0xFB, 0xFC}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.patternView ? "pattern view, byte " : "byte ") + std::to_string(c.bytes.back()));
        transport.running = false;
        transport.patternView = c.patternView;
        transport.currentStep = 2;
        for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) Message(c.bytes[i]);
        SilenceEngine();
        ClearRecords();
        Message(c.bytes.back());
        EXPECT_EQ(static_cast<int>(Triggers().size()), c.triggers);
        const uint64_t step = transport.currentStep;
        EXPECT_EQ(Invalidated(RepaintOf(KeyRow(0, static_cast<int>(step)))), c.columnRedrawn) << "step " << step;
        EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_007")))) << "the run switch shows either way";
    }
    transport.patternView = false;
    transport.running = false;
}

TEST_F(ClockSync, ChoosingEitherClockForgetsTheMeasurement) {
    using Select = void (*)(MidiPart&, WindowHandle);
    for (const Select select : {Select{&SelectInternalClock}, Select{&SelectMidiClock}}) {
        SelectMidiClock(midi(), window_);
        Message(0xFA);
        Clocks(4, 1.0 / 48);
        ASSERT_GT(midi().midiClock.midiBpm, 0.0);
        select(midi(), window_);
        const MidiClockState& clock = midi().midiClock;
        EXPECT_EQ(clock.midiBpm, 0.0);
        EXPECT_FALSE(clock.clockSeen);
        EXPECT_EQ(clock.lastClockTime, 0);
        EXPECT_EQ(clock.clockTicks, 0u);
        Clocks(1, 1.0 / 48);
        EXPECT_EQ(clock.midiBpm, 0.0) << "the first byte after the choice only records its time";
        transport.running = false;
        StopStepClock(sequencer.stepClock);
    }
}

// The connection resets the measurement, and the sync line shows it at once.
TEST_F(ClockSync, AConnectionChangeBringsTheSyncLineUpToDate) {
    headless::SetHeadlessMidiPorts({{0, "JACK: pad:out"}});
    for (const bool opened : {true, false}) {
        Clocks(2, 1.0 / 48);
        ASSERT_EQ(SyncLine(), "SYNC: MIDI CLOCK BPM: 120.00");
        if (opened) {
            ASSERT_TRUE(OpenMidiInput(midi(), 0));
        }
        OnMidiConnectionChanged(midi(), window_, opened);
        EXPECT_EQ(SyncLine(), "SYNC: MIDI CLOCK Waiting for clock...") << opened;
    }
}

using PanelTempo = MidiTest;

// Every road by which the panel's tempo moves brings the sync line along.
TEST_F(PanelTempo, EveryTempoChangeOfThePanelReachesTheSyncLine) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a drag of the tempo knob",
         [&] {
             const Point knob = Centre("rotary_002");
             ASSERT_TRUE(Press(knob));
             KnobDrag(sequencer, window_, knob.y - 37);
             Release();
         }},
        {"a wheel notch on the tempo knob",
         [&] {
             const platform::PixelRect outer = platform::WindowScreenRect(window_);
             const Point knob = Centre("rotary_002");
             ASSERT_TRUE(KnobWheel(sequencer, window_, kWheelNotch, 0, outer.left + knob.x, outer.top + knob.y));
         }},
        {"a tempo typed in the dialog", [&] { SetTempoBpm(sequencer, window_, 93.25); }},
        {"a card's tempo",
         [&] {
             PunchCard card;
             card.present = true;
             card.settings.hasSettings = true;
             card.settings.tempoNormalized = 0.15f;
             ApplyCardSettings(sequencer, window_, card);
         }},
        {"a learnt controller's glide",
         [&] {
             Learn("rotary_002", 0, 21);
             ControlChange(0, 21, 127);
             for (int tick = 0; tick < 1000 && headless::TimerPeriod(window_, kControlGlideTimerId); ++tick) {
                 ControlGlideTick(sequencer, window_);
             }
         }},
    };
    for (const Case& c : cases) {
        SetTempoBpm(sequencer, window_, 120.0);
        UpdateSyncDisplay(midi());
        ASSERT_EQ(SyncLine(), "SYNC: INTERNAL BPM: 120.00") << c.what;
        c.change();
        ASSERT_NE(panel.tempoBpm, 120.0) << c.what;
        char expected[64];
        std::snprintf(expected, sizeof expected, "SYNC: INTERNAL BPM: %.2f", panel.tempoBpm);
        EXPECT_EQ(SyncLine(), expected) << c.what;
    }
}

TEST_F(PanelTempo, APartThatWentNoLongerHearsTheTempoAndLeavesItsSuccessorHooked) {
    RenewMidiPart();  // the new part is made while the old, hooked one still lives
    SetTempoBpm(sequencer, window_, 77.0);
    EXPECT_EQ(SyncLine(), "SYNC: INTERNAL BPM: 77.00");
    {
        const MidiPart gone(sequencer);
    }
    EXPECT_FALSE(sequencer.tempoChanged) << "nothing calls into a part that has gone";
}

}  // namespace
}  // namespace quillmark::midi_test
