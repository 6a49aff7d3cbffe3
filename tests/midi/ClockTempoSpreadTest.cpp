// The steadiness figures of the MIDI clock's tempo: the running statistics, and the second
// measurement on handling times beside the one on arrival stamps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/SoundPart.h"
#include "midi/ClockTempoSpread.h"
#include "midi/MidiClockSync.h"
#include "midi/MidiPart.h"
#include "sequencer/SequencerPart.h"

namespace quillmark {
namespace {

TEST(ClockTempoSpread, StatisticsOfTheTempo) {
    const struct {
        std::vector<double> values;
        double mean, deviation, lowest, highest;
    } cases[] = {
        {{133.0}, 133.0, 0.0, 133.0, 133.0},
        {{120.0, 130.0}, 125.0, std::sqrt(50.0), 120.0, 130.0},
        {{2.0, 4.0, 4.0, 4.0, 5.0, 5.0, 7.0, 9.0}, 5.0, std::sqrt(32.0 / 7.0), 2.0, 9.0},
    };
    for (const auto& c : cases) {
        TempoStats stats;
        for (const double v : c.values) AddTempo(stats, v);
        EXPECT_EQ(stats.count, c.values.size());
        EXPECT_NEAR(stats.mean, c.mean, 1e-12);
        EXPECT_NEAR(TempoDeviation(stats), c.deviation, 1e-12);
        EXPECT_EQ(stats.lowest, c.lowest);
        EXPECT_EQ(stats.highest, c.highest);
    }
}

// Bytes every 20 ms (125 BPM) stamped exactly on arrival, handled up to 9 ms later by a busy
// GUI thread: the tempo on the stamps stays put, the one on handling times wanders.
TEST(ClockTempoSpread, StampsGiveASteadyTempoWhereHandlingTimesWander) {
    constexpr int64_t kMs = 1'000'000;
    MidiClockState measured;
    measured.counterFrequency = 1'000'000'000;
    ClockTempoSpread spread;
    const int64_t origin = 5'000 * kMs;
    const int total = static_cast<int>(kClockTempoSettleBytes) + 400;
    for (int i = 0; i < total; ++i) {
        const int64_t arrived = origin + 20 * kMs * i;
        const int64_t late = (i * 7 % 10) * kMs;  // 0..9 ms, unevenly
        MeasureClockByte(measured, arrived);
        RecordClockTempo(spread, arrived + late, measured);
        if (i == static_cast<int>(kClockTempoSettleBytes) - 1) {
            EXPECT_EQ(DescribeClockTempoSpread(spread), "") << "nothing counted while settling";
        }
    }
    EXPECT_EQ(spread.bytes, static_cast<uint64_t>(total));
    EXPECT_EQ(spread.arrivalTempo.count, 400u);
    EXPECT_NEAR(spread.arrivalTempo.mean, 125.0, 1e-6);
    EXPECT_LT(TempoDeviation(spread.arrivalTempo), 1e-6);
    EXPECT_NEAR(spread.handlingTempo.mean, 125.0, 0.5);
    EXPECT_GT(TempoDeviation(spread.handlingTempo), 0.01);  // about 0.03 BPM
    EXPECT_GT(spread.handlingTempo.highest - spread.handlingTempo.lowest, 0.05);
    const std::string line = DescribeClockTempoSpread(spread);
    EXPECT_NE(line.find("over 400 bytes, on arrival stamps: mean 125.000 BPM, sd 0.0000"), std::string::npos) << line;
    EXPECT_NE(line.find("on handling times: mean 12"), std::string::npos) << line;
}

TEST(ClockTempoSpread, AResetMeasurementStartsTheFiguresAgain) {
    SoundPart sound;
    SequencerPart sequencer{sound};
    MidiPart midi{sequencer};
    midi.clockTempoSpread.bytes = 500;
    AddTempo(midi.clockTempoSpread.arrivalTempo, 133.0);
    ResetClockMeasurement(midi);
    EXPECT_EQ(midi.clockTempoSpread.bytes, 0u);
    EXPECT_EQ(midi.clockTempoSpread.arrivalTempo.count, 0u);
    EXPECT_EQ(midi.clockTempoSpread.onHandling.clockCount, 0u);
}

}  // namespace
}  // namespace quillmark
