// Following an external MIDI clock: the measured tempo, and the steps the engine's timeline
// plays on every sixth clock byte and on the transport bytes, by their frames or their arrival.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "cards/PunchCard.h"
#include "midi/ClockTempoSpread.h"
#include "panel/TopBarLayout.h"
#include "platform/headless/HeadlessAudio.h"
#include "sequencer/AppMessages.h"
#include "sequencer/CardSettingsTransfer.h"
#include "sequencer/ControlGlide.h"
#include "sequencer/Knobs.h"
#include "sequencer/Playhead.h"
#include "sequencer/Tempo.h"
#include "tests/midi/MidiFixture.h"
#include "tests/support/TimelineDriver.h"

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
        // The bytes that move the steps come through an open port, as from a driver.
        headless::SetHeadlessMidiPorts({{0, "JACK: clock:out"}});
        midi().midiPort.ownerWindow = window_;
        ASSERT_TRUE(OpenMidiInput(midi(), 0));
        HandlePosted();
    }
    // Straight to the message handler, for the tempo measurement.
    void Clocks(int count, double interval) {
        for (int i = 0; i < count; ++i) {
            Advance(interval);
            Clock();
        }
    }

    // A byte as the program takes it: the MIDI thread hands it to the port, which queues it
    // for the timeline and posts it; the next frame rendered plays it; then the window handles
    // the message and the playhead timer ticks.
    void Arrive(uint8_t status) {
        PublishStepScore(sequencer);
        ASSERT_TRUE(headless::FeedHeadlessMidi({status}));
        quillmark::testing::RenderFrames(sound.audioEngine, 1);
        HandlePosted();
        TickPlayhead();
    }
    void ArriveClocks(int count, double interval) {
        for (int i = 0; i < count; ++i) {
            Advance(interval);
            Arrive(0xF8);
        }
    }
    // The window's posted MIDI messages, handled as the main window does.
    void HandlePosted() {
        for (const headless::PostedMessage& m : headless::TakePostedMessages()) {
            if (m.window != window_ || m.message != WM_APP_MIDI) continue;
            if (IsMidiNotification(m.wParam)) {
                HandleMidiNotification(midi(), window_, m.wParam, m.lParam);
            } else {
                HandleMidiMessage(midi(), window_, static_cast<uint32_t>(m.wParam),
                                  DecodeMessageTime(static_cast<uintptr_t>(m.lParam)));
            }
        }
    }
    // What the playhead timer does at its tick, while it runs.
    void TickPlayhead() {
        if (headless::TimerPeriod(window_, kPlayheadTimerId).has_value()) ShowTimeline(sequencer, window_);
    }
    uint64_t StepsPlayed() { return sound.audioEngine.TimelineFiguresNow().steps; }
    // The frame the latest voice starts on.
    uint64_t LatestStart() {
        uint64_t latest = 0;
        for (int slot = 0; slot < kVoiceCount; ++slot) {
            const Voice v = sound.audioEngine.VoiceAt(slot);
            if (v.active) latest = std::max(latest, v.startFrame);
        }
        return latest;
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
    EXPECT_TRUE(TempoFollowsExternalClock(midi()));
}

TEST_F(ClockSync, TheTempoReadOutIsRepaintedWhenWhatItShowsChangesNotOnEveryByte) {
    const PixelRect readout = GrowRect(TopBarLayout(kUsualClient.width).tempo, 2);
    ClearRecords();
    Clock();
    EXPECT_EQ(TimesInvalidated(readout), 1) << "the first byte shows the clock arrived";
    // Enough bytes for the smoothing to settle, so that the text no longer changes. The records
    // are cleared afterwards because the repaints on the way there are legitimate.
    Clocks(300, 60.0 / (133.0 * 24));
    ClearRecords();
    Clocks(100, 60.0 / (133.0 * 24));
    EXPECT_EQ(TimesInvalidated(readout), 0) << "a steady 133.0 stays painted";
    // One beat at the new tempo. The smoothed value moves with the bytes, but a repaint is due
    // only when the displayed text differs, so fewer than 24 are expected.
    Clocks(24, 60.0 / (100.0 * 24));
    EXPECT_GE(TimesInvalidated(readout), 1) << "a new tempo shows";
    EXPECT_LT(TimesInvalidated(readout), 24);
}

TEST_F(ClockSync, EverySixthClockByteWhileRunningIsOneStep) {
    Arrive(0xFA);
    ASSERT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_EQ(Triggers().size(), 1u) << "start sounds step 0";
    SilenceEngine();
    ArriveClocks(5, 0.02);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_TRUE(Triggers().empty());
    ArriveClocks(1, 0.02);
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_FALSE(Triggers().empty());
    ArriveClocks(6 * 15, 0.02);
    EXPECT_EQ(transport.currentStep, 0u) << "wraps at the length";
}

TEST_F(ClockSync, ClockBytesWhileStoppedOrOnTheInternalClockAdvanceNothingButAreMeasured) {
    ArriveClocks(12, 1.0 / 48);
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_EQ(StepsPlayed(), 0u) << "stopped, the clock moves nothing";
    EXPECT_NEAR(midi().midiClock.midiBpm, 120.0, 1e-5);

    SelectInternalClock(midi(), window_);
    StartPlaying(sequencer, window_);
    ArriveClocks(13, 1.0 / 48);  // 13 frames: the grid's step 1 is 6 000 away
    EXPECT_EQ(StepsPlayed(), 1u) << "only the start's step 0";
    EXPECT_EQ(transport.currentStep, 0u);
    EXPECT_NEAR(midi().midiClock.midiBpm, 120.0, 1e-5);
    EXPECT_EQ(SyncLine(), "SYNC: INTERNAL BPM: 120.00") << "the panel tempo, not the measured one";
    EXPECT_DOUBLE_EQ(TempoShown(midi()), panel.tempoBpm);
    StopPlaying(sequencer, window_);
}

TEST_F(ClockSync, TransportBytesAreIgnoredOnTheInternalClockAndStopWhileStopped) {
    ClearRecords();
    Arrive(0xFC);
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(headless::PaintNowCount(window_), 0) << "a stop while stopped does nothing at all";

    SelectInternalClock(midi(), window_);
    for (uint8_t byte : {uint8_t{0xFA}, uint8_t{0xFB}}) {
        Arrive(byte);
        EXPECT_FALSE(transport.running) << int{byte};
        EXPECT_EQ(StepsPlayed(), 0u) << int{byte};
    }
    StartPlaying(sequencer, window_);
    quillmark::testing::PlaySteps(sequencer, window_, 4);
    ASSERT_EQ(transport.currentStep, 3u);
    Arrive(0xFC);
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 3u);
    EXPECT_TRUE(quillmark::testing::PlayNextStep(sequencer, window_)) << "the grid goes on";
    EXPECT_EQ(transport.currentStep, 4u);
    StopPlaying(sequencer, window_);
}

TEST_F(ClockSync, ContinueResumesWhereStopLeftWithoutSoundingThatStepAgain) {
    Arrive(0xFA);
    ArriveClocks(6 * 3, 0.02);
    ASSERT_EQ(transport.currentStep, 3u);
    Arrive(0xFC);
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(transport.currentStep, 3u);
    ArriveClocks(12, 0.02);
    EXPECT_EQ(transport.currentStep, 3u);
    SilenceEngine();
    ClearRecords();

    Arrive(0xFB);
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 3u);
    EXPECT_TRUE(Triggers().empty()) << "step 3 sounded before the stop";
    EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_007"))));
    ArriveClocks(6, 0.02);
    EXPECT_EQ(transport.currentStep, 4u);
    EXPECT_FALSE(Triggers().empty());
}

TEST_F(ClockSync, StartRestartsFromStepZeroAndCountsSixFromThere) {
    Arrive(0xFA);
    ArriveClocks(4, 0.02);
    Arrive(0xFA);
    EXPECT_EQ(transport.currentStep, 0u);
    ArriveClocks(5, 0.02);
    EXPECT_EQ(transport.currentStep, 0u) << "the count restarted at the second start";
    ArriveClocks(1, 0.02);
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
    EXPECT_FALSE(TempoFollowsExternalClock(midi()));
}

TEST_F(ClockSync, ChoosingTheMidiClockKeepsTheTransportButStopsTheInternalGrid) {
    SelectInternalClock(midi(), window_);
    StartPlaying(sequencer, window_);
    ASSERT_TRUE(quillmark::testing::PlayNextStep(sequencer, window_)) << "step 0";
    ASSERT_TRUE(quillmark::testing::PlayNextStep(sequencer, window_)) << "step 1, on the grid";
    ClearRecords();
    SelectMidiClock(midi(), window_);
    EXPECT_TRUE(transport.running);
    EXPECT_FALSE(quillmark::testing::PlayNextStep(sequencer, window_, 48'000)) << "no grid under the MIDI clock";
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_TRUE(Invalidated(GrowRect(TopBarLayout(kUsualClient.width).tempo, 2)));
    SelectInternalClock(midi(), window_);
    const uint64_t back = sound.audioEngine.RenderedFrameCount();
    EXPECT_TRUE(quillmark::testing::PlayNextStep(sequencer, window_)) << "back on the internal clock the running machine goes on";
    EXPECT_EQ(transport.currentStep, 2u);
    EXPECT_EQ(LatestStart(), back + 6000) << "its grid starts afresh, the next step a step's time on";
    StopPlaying(sequencer, window_);
}

// In pattern view the keys show the pattern, not the playing step, and the mixer is muted.
TEST_F(ClockSync, InPatternViewTheTransportBytesNeitherSoundNorRedrawAStep) {
    struct Case {
        bool patternView;
        std::vector<uint8_t> bytes;  // from a run stopped at step 2; the last is the one watched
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
        transport.patternView = false;
        Arrive(0xFA);
        ArriveClocks(12, 0.02);
        Arrive(0xFC);
        ASSERT_FALSE(transport.running);
        ASSERT_EQ(transport.currentStep, 2u);
        transport.patternView = c.patternView;
        for (std::size_t i = 0; i + 1 < c.bytes.size(); ++i) Arrive(c.bytes[i]);
        SilenceEngine();
        ClearRecords();
        Arrive(c.bytes.back());
        EXPECT_EQ(static_cast<int>(Triggers().size()), c.triggers);
        const uint64_t step = transport.currentStep;
        EXPECT_EQ(Invalidated(RepaintOf(KeyRow(0, static_cast<int>(step)))), c.columnRedrawn) << "step " << step;
        EXPECT_TRUE(Invalidated(RepaintOf(Row("sw_007")))) << "the run switch shows either way";
    }
    transport.patternView = false;
}

TEST_F(ClockSync, ChoosingEitherClockForgetsTheMeasurement) {
    using Select = void (*)(MidiPart&, WindowHandle);
    for (const Select select : {Select{&SelectInternalClock}, Select{&SelectMidiClock}}) {
        SelectMidiClock(midi(), window_);
        Arrive(0xFA);
        ArriveClocks(4, 1.0 / 48);
        ASSERT_GT(midi().midiClock.midiBpm, 0.0);
        select(midi(), window_);
        const MidiClockState& clock = midi().midiClock;
        EXPECT_EQ(clock.midiBpm, 0.0);
        EXPECT_FALSE(clock.clockSeen);
        EXPECT_EQ(clock.lastClockTime, 0);
        EXPECT_EQ(sound.audioEngine.EditTimeline([](const StepTimeline& t) { return t.clockTicks; }), 0u)
            << "nor the clock bytes counted toward the next step";
        ArriveClocks(1, 1.0 / 48);
        EXPECT_EQ(clock.midiBpm, 0.0) << "the first byte after the choice only records its time";
        if (transport.source == StepSource::midiClock) {
            ArriveClocks(4, 1.0 / 48);
            EXPECT_EQ(transport.currentStep, 0u) << "five bytes since the choice";
            ArriveClocks(1, 1.0 / 48);
            EXPECT_EQ(transport.currentStep, 1u) << "the sixth since the choice is the step";
        }
        StopPlaying(sequencer, window_);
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

// A device of 512-frame periods, pulled by hand: its first period is stamped at `origin`
// (an hour from now, so a byte arriving now is before every span) and each one after it
// exactly a period later, so the output clock's line is exact.
class ClockOnFrames : public ClockSync {
protected:
    void SetUp() override {
        ClockSync::SetUp();
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioStartTime(origin);
        ASSERT_TRUE(sound.audioEngine.OpenOutput());
    }
    void TearDown() override {
        sound.audioEngine.CloseOutput();
        headless::ResetHeadlessAudio();
        ClockSync::TearDown();
    }

    struct OnFrame {
        uint32_t frame;
        uint8_t status;
        uint16_t songPosition = 0;  // of a 0xF2
    };
    // One period, with these bytes on their frames as a JACK client's port hands them; the
    // playhead timer ticks after it.
    std::vector<int16_t> Period(std::initializer_list<OnFrame> bytes = {}) {
        PublishStepScore(sequencer);
        for (const OnFrame& b : bytes) {
            if (b.status == 0xF2) {
                headless::QueueHeadlessPeriodMidi(b.frame, {b.status, static_cast<uint8_t>(b.songPosition & 0x7F),
                                                            static_cast<uint8_t>(b.songPosition >> 7)});
            } else {
                headless::QueueHeadlessPeriodMidi(b.frame, {b.status});
            }
        }
        std::vector<int16_t> out = headless::PullHeadlessAudio(kBlockFrames);
        EXPECT_EQ(out.size(), 2 * std::size_t{kBlockFrames});
        TickPlayhead();
        return out;
    }
    static int16_t Left(const std::vector<int16_t>& period, uint32_t frame) { return period[2 * std::size_t{frame}]; }
    // Where the line puts a time: the first period's stamp is the frame after it.
    static uint64_t FrameOf(std::chrono::nanoseconds sinceOrigin) {
        return kBlockFrames + static_cast<uint64_t>(sinceOrigin.count() * 48'000 / 1'000'000'000);
    }

    const FrameTime origin = std::chrono::steady_clock::now() + std::chrono::hours(1);
};

TEST_F(ClockOnFrames, StartAndTheSixthClockByteSoundTheirStepsOnTheirOwnFrames) {
    const std::vector<int16_t> first = Period({{100, 0xFA}});
    ASSERT_EQ(Triggers().size(), 1u);
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, 100u);
    EXPECT_EQ(Left(first, 99), 0);
    EXPECT_GT(Left(first, 100), 0) << "step 0 sounds from the start's frame";
    EXPECT_TRUE(transport.running);

    const std::vector<int16_t> second =
        Period({{10, 0xF8}, {90, 0xF8}, {170, 0xF8}, {250, 0xF8}, {330, 0xF8}, {410, 0xF8}});
    ASSERT_EQ(Triggers().size(), 2u);
    EXPECT_EQ(sound.audioEngine.VoiceAt(1).startFrame, kBlockFrames + 410u);
    EXPECT_EQ(Left(second, 409), Left(first, 100)) << "one voice up to the sixth byte";
    EXPECT_GT(Left(second, 410), Left(second, 409)) << "two from its frame";
    EXPECT_EQ(transport.currentStep, 1u);

    const TimelineFigures figures = sound.audioEngine.TimelineFiguresNow();
    EXPECT_EQ(figures.bytesOnFrames, 7u);
    EXPECT_EQ(figures.bytesByTime, 0u);
    EXPECT_EQ(figures.steps, 2u);
}

// Most masters send Start and the downbeat's clock together (ours does): that clock is step
// 0's own and the seventh makes step 1. A master whose first clock comes a clock later means
// the sixth.
TEST_F(ClockOnFrames, AClockSentWithStartIsStepZerosOwnAndALaterFirstClockCounts) {
    struct Case {
        uint32_t firstClock;  // frames after Start
        uint32_t clocksForStep1;
    };
    for (const Case c : {Case{0, 7}, Case{8, 7}, Case{9, 6}, Case{50, 6}}) {
        SCOPED_TRACE(c.firstClock);
        Period({{0, 0xFC}});
        const uint64_t before = StepsPlayed();
        Period({{10, 0xFA}, {10 + c.firstClock, 0xF8}});
        for (uint32_t clock = 1; clock < c.clocksForStep1; ++clock) {
            ASSERT_EQ(StepsPlayed(), before + 1) << "step 0 alone, clock " << clock;
            Period({{100, 0xF8}});
        }
        EXPECT_EQ(StepsPlayed(), before + 2);
        EXPECT_EQ(transport.currentStep, 1u);
    }
}

TEST_F(ClockOnFrames, StopStopsOnItsFrameAndContinueResumesWithoutSounding) {
    Period({{0, 0xFA}, {50, 0xF8}, {100, 0xF8}, {150, 0xF8}, {200, 0xF8}, {250, 0xF8}, {300, 0xF8}});
    ASSERT_EQ(transport.currentStep, 1u);
    ASSERT_EQ(Triggers().size(), 2u);

    // The bytes after the stop count for nothing; the continue sounds nothing either.
    Period({{20, 0xFC}, {60, 0xF8}, {100, 0xF8}, {140, 0xF8}, {180, 0xF8}, {220, 0xF8}, {260, 0xF8}, {300, 0xFB}});
    EXPECT_EQ(StepsPlayed(), 2u);
    EXPECT_EQ(Triggers().size(), 2u);
    EXPECT_TRUE(transport.running) << "continued in the same period";
    EXPECT_EQ(transport.currentStep, 1u);

    Period({{40, 0xF8}, {80, 0xF8}, {120, 0xF8}, {160, 0xF8}, {200, 0xF8}, {250, 0xF8}});
    EXPECT_EQ(transport.currentStep, 2u);
    EXPECT_EQ(LatestStart(), 2 * kBlockFrames + 250u) << "six bytes after the continue";

    Period({{5, 0xFC}});
    EXPECT_FALSE(transport.running);
    EXPECT_EQ(transport.currentStep, 2u);
    Period({{10, 0xF8}, {20, 0xF8}, {30, 0xF8}, {40, 0xF8}, {50, 0xF8}, {60, 0xF8}});
    EXPECT_EQ(StepsPlayed(), 3u) << "stopped";
    EXPECT_FALSE(transport.running);
}

// A master joining a run (ours does, when clock out is switched on) sends a Song Position,
// Continue and the clock of the step it names, together: that step sounds on the Continue's
// frame and its clock counts toward no step, as with Start. Without a position, Continue
// resumes where the stop left the counter, sounding nothing, and every clock counts.
TEST_F(ClockOnFrames, AContinueAfterASongPositionResumesOnItsStepAndItsOwnClockCountsForNothing) {
    struct Case {
        const char* what;
        uint64_t length;
        std::optional<uint16_t> songPosition;
        uint32_t firstClock;  // frames after the Continue
        uint64_t resumed;     // the step shown after the Continue
        uint32_t clocksToNext;
        uint64_t next;
    };
    const Case cases[] = {
        {"position 0", 16, 0, 0, 0, 7, 1},
        {"mid-pattern", 16, 9, 0, 9, 7, 10},
        {"the pattern's last step", 16, 15, 0, 15, 7, 0},
        {"beyond the length", 16, 21, 0, 5, 7, 6},
        {"beyond a shorter length, above 127", 12, 130, 0, 10, 7, 11},
        {"clock within 8 frames", 16, 9, 8, 9, 7, 10},
        {"clock 9 frames later counts", 16, 9, 9, 9, 6, 10},
        {"no position", 16, std::nullopt, 0, 3, 6, 4},
        {"no position, later clock", 16, std::nullopt, 40, 3, 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Period({{0, 0xFC}});
        transport.sequenceLength = c.length;
        PassLength(sequencer);
        // Start, three steps' clocks and a stop: the counter stands at step 3.
        Period({{10, 0xFA}, {10, 0xF8}});
        for (int clock = 0; clock < 3 * 6; ++clock) Period({{100, 0xF8}});
        Period({{10, 0xFC}});
        ASSERT_EQ(transport.currentStep, 3u);
        ASSERT_FALSE(transport.running);

        const uint64_t played = StepsPlayed();
        const uint64_t continuedAt = sound.audioEngine.RenderedFrameCount() + 100;
        if (c.songPosition) {
            Period({{50, 0xF2, *c.songPosition}, {100, 0xFB}, {100 + c.firstClock, 0xF8}});
        } else {
            Period({{100, 0xFB}, {100 + c.firstClock, 0xF8}});
        }
        EXPECT_TRUE(transport.running);
        EXPECT_EQ(transport.currentStep, c.resumed);
        EXPECT_EQ(StepsPlayed(), played + (c.songPosition ? 1 : 0)) << "a position's step sounds";
        if (c.songPosition) {
            EXPECT_EQ(LatestStart(), continuedAt) << "on the Continue's frame";
        }
        for (uint32_t clock = 2; clock < c.clocksToNext; ++clock) {
            Period({{100, 0xF8}});
            ASSERT_EQ(transport.currentStep, c.resumed) << "clock " << clock;
        }
        const uint64_t nextAt = sound.audioEngine.RenderedFrameCount() + 100;
        Period({{100, 0xF8}});
        EXPECT_EQ(transport.currentStep, c.next);
        EXPECT_EQ(LatestStart(), nextAt);
        EXPECT_EQ(StepsPlayed(), played + (c.songPosition ? 2 : 1));
    }
}

// A position is for the Continue that follows it, not for a Start, nor a later Continue; a
// port without frames (RtMidi, winmm) hands it over with its value by its arrival.
TEST_F(ClockOnFrames, ASongPositionMovesOnlyTheNextContinueAndArrivesByTimeToo) {
    Period({{10, 0xF2, 9}, {10, 0xFA}, {10, 0xF8}});
    EXPECT_EQ(transport.currentStep, 0u) << "Start is step 0 whatever came before";
    for (int clock = 0; clock < 6; ++clock) Period({{100, 0xF8}});
    Period({{10, 0xFC}});
    Period({{10, 0xFB}, {10, 0xF8}});
    EXPECT_EQ(transport.currentStep, 1u) << "resumed where it stopped";

    Period({{10, 0xFC}, {20, 0xF2, 9}, {30, 0xFB}, {30, 0xF8}});
    ASSERT_EQ(transport.currentStep, 9u);
    Period({{10, 0xFC}, {30, 0xFB}, {30, 0xF8}});
    EXPECT_EQ(transport.currentStep, 9u) << "the position was taken once";
    const uint64_t played = StepsPlayed();

    // Placed by time: an hour before the line's first period, so on the span's first frame.
    // Of 12 steps, where the position's upper seven bits count.
    Period({{10, 0xFC}});
    transport.sequenceLength = 12;
    PassLength(sequencer);
    const uint64_t spanStart = sound.audioEngine.RenderedFrameCount();
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0xF2, 0x02, 0x01}, {0xFB}, {0xF8}}) {
        ASSERT_TRUE(headless::FeedHeadlessMidi(bytes));
    }
    Period();
    HandlePosted();
    EXPECT_EQ(transport.currentStep, 130u % 12) << "sixteenth 130";
    EXPECT_EQ(StepsPlayed(), played + 1);
    EXPECT_EQ(LatestStart(), spanStart);
    // The clock, put on the span's first frame for want of a line, says nothing of when it
    // was sent and counts.
    for (int clock = 1; clock < 6; ++clock) Period({{100, 0xF8}});
    EXPECT_EQ(transport.currentStep, 130u % 12 + 1);
}

// A JACK client's port: the same byte reaches the fill on its frame and the port, which
// only posts it (for the tempo read-out).
TEST_F(ClockOnFrames, AByteItsSystemPlacedOnAFrameIsNotPlacedByTimeAgain) {
    const uint8_t start[] = {0xFA};
    const uint8_t clock[] = {0xF8};
    MidiInputCallback(&midi().midiPort, start, true);
    for (int i = 0; i < 6; ++i) MidiInputCallback(&midi().midiPort, clock, true);
    Period({{0, 0xFA}, {50, 0xF8}, {100, 0xF8}, {150, 0xF8}, {200, 0xF8}, {250, 0xF8}, {300, 0xF8}});
    HandlePosted();
    const TimelineFigures figures = sound.audioEngine.TimelineFiguresNow();
    EXPECT_EQ(figures.bytesOnFrames, 7u);
    EXPECT_EQ(figures.bytesByTime, 0u);
    EXPECT_EQ(figures.steps, 2u) << "step 0 and step 1, once each";
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_TRUE(midi().midiClock.clockSeen) << "the posted bytes are still measured";
}

TEST_F(ClockOnFrames, AByteThatArrivedBeforeTheSpanGoesOnItsFirstFrameAndIsCounted) {
    Period();
    const uint64_t spanStart = sound.audioEngine.RenderedFrameCount();
    ASSERT_TRUE(headless::FeedHeadlessMidi({0xFA}));  // now: an hour before the line's first period
    Period();
    HandlePosted();
    ASSERT_EQ(Triggers().size(), 1u);
    EXPECT_EQ(sound.audioEngine.VoiceAt(0).startFrame, spanStart);
    EXPECT_TRUE(transport.running);
    const TimelineFigures figures = sound.audioEngine.TimelineFiguresNow();
    EXPECT_EQ(figures.bytesByTime, 1u);
    EXPECT_EQ(figures.lateBytes, 1u);
    EXPECT_LT(figures.leastSlackFrames, 0);
}

// The MIDI thread stamps each byte as it arrives; a start and every sixth clock byte sound
// on the frame that time falls on, however late the window handles them.
TEST_F(ClockOnFrames, StepsAreDueWhenTheirByteArrivedNotWhenItIsHandled) {
    SetMidiClockCounter(midi(), SteadyCounter, kTicksPerSecond);
    using std::chrono::milliseconds;
    AudioEngine& engine = sound.audioEngine;
    Period();  // the line through the device's first report
    // A start at 3 ms and clock bytes 20 ms apart (125 BPM): the sixth ends step 1 at 123 ms.
    std::vector<std::pair<uint8_t, milliseconds>> arrived = {{0xFA, milliseconds(3)}};
    for (int i = 1; i <= 6; ++i) arrived.emplace_back(0xF8, milliseconds(3 + 20 * i));
    for (const auto& [status, at] : arrived) {
        // The device plays on meanwhile, up to the period the byte's time falls in.
        while (engine.RenderedFrameCount() + kBlockFrames <= FrameOf(at)) Period();
        engine.PushArrivedMidi(status, origin + at);
    }
    Period();
    ASSERT_EQ(Triggers().size(), 2u);
    EXPECT_EQ(engine.VoiceAt(0).startFrame, FrameOf(milliseconds(3)));
    EXPECT_EQ(engine.VoiceAt(1).startFrame, FrameOf(milliseconds(123)));
    const TimelineFigures figures = engine.TimelineFiguresNow();
    EXPECT_EQ(figures.bytesByTime, 7u);
    EXPECT_EQ(figures.lateBytes, 0u);
    EXPECT_GE(figures.leastSlackFrames, 0);

    // Only now does the window handle them.
    for (const auto& [status, at] : arrived) HandleMidiMessage(midi(), window_, status, origin + at);
    EXPECT_TRUE(transport.running);
    EXPECT_EQ(transport.currentStep, 1u);
    EXPECT_NEAR(midi().midiClock.midiBpm, 125.0, 1e-9) << "measured on the arrival times";
    // The second measurement, on handling times, saw the same bytes.
    EXPECT_EQ(midi().clockTempoSpread.onHandling.clockCount, 6u);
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
