// The instruments' own outputs through the headless device: each carries its instrument's
// dry signal at its step's gain and the master's, the twelve add up to the main pair, and
// while they are off the device is handed none and the main pair is the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/output/OutputFixtures.h"

namespace quillmark {
namespace {

namespace headless = platform::headless;
using testing::NoiseSample;

constexpr uint32_t kPeriod = 300;  // not a divisor of the mixer's chunk: steps land inside chunks
constexpr uint32_t kPeriods = 110;
constexpr float kMaster = 0.8f;
// The main pair's 16-bit values are its mix cut toward zero, by up to one step each; the
// outputs, taken before that cut, add only the float rounding of their sums, far below a
// thousandth of a step here.
constexpr double kTolerance = 1.0 + 1e-3;

// Twelve stereo noises at the three rates the mixer treats differently (streamed, whole
// step, interpolated), each voice far longer than a step, so voices of one instrument
// overlap and several instruments sound at once.
void LoadNoises(AudioEngine& engine) {
    constexpr uint32_t kRates[] = {96000, 48000, 44100};
    for (int i = 0; i < kInstrumentCount; ++i) {
        const uint32_t rate = kRates[i % 3];
        engine.AddSample(NoiseSample(rate, rate / 10, 101 + 7 * static_cast<uint64_t>(i), 0.2f));
        engine.SetSend(static_cast<uint32_t>(i), 0.5f);
    }
    engine.SetReturn(0.7f);
    engine.SetMasterVolume(kMaster);
}

// A line volume of its own per instrument.
float GainOf(int instrument) { return 0.3f + 0.05f * static_cast<float>(instrument); }

// Step k sounds instruments k mod 12 and 5k + 3 mod 12 at 480 BPM (a step every 1 500 frames);
// only `only` where it is one of them, when given.
void StartPattern(AudioEngine& engine, int only = -1) {
    engine.EditTimeline([only](StepTimeline& t) {
        t.score = StepScore{};
        for (std::size_t k = 0; k < kTimelineSteps; ++k) {
            for (const int instrument : {static_cast<int>(k % 12), static_cast<int>((5 * k + 3) % 12)}) {
                if (only >= 0 && instrument != only) continue;
                t.score.hits[k][t.score.counts[k]++] = {instrument, GainOf(instrument)};
            }
        }
        SetTimelineTempo(t, 480.0);
        return StartTimeline(t);
    });
}

// The main pair's two channels averaged, frame by frame, in 16-bit steps.
std::vector<double> PairAverage(const std::vector<int16_t>& pair) {
    std::vector<double> average(pair.size() / 2);
    for (std::size_t f = 0; f < average.size(); ++f) average[f] = (pair[2 * f] + pair[2 * f + 1]) / 2.0;
    return average;
}

double Peak(const std::vector<double>& v) {
    double peak = 0.0;
    for (const double x : v) peak = std::max(peak, std::fabs(x));
    return peak;
}

class InstrumentOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        headless::ResetHeadlessAudio();
        headless::SetHeadlessAudioPeriod(kPeriod);
        headless::SetHeadlessAudioMonoOutputs(true);
        LoadNoises(engine);
    }
    void TearDown() override {
        engine.CloseOutput();
        headless::ResetHeadlessAudio();
    }

    // What the device heard: the main pair, and each mono output's frames.
    struct Heard {
        std::vector<int16_t> pair;
        std::vector<std::vector<float>> outputs;
    };
    Heard Play() {
        Heard heard;
        heard.pair = headless::PullHeadlessAudioPeriods(kPeriods);
        heard.outputs = headless::TakeHeadlessAudioMonoOut();
        return heard;
    }

    AudioEngine engine;
};

TEST_F(InstrumentOutputs, TheDeviceCarriesOneOutputPerInstrumentNamedInTheirOrderWhileTheyAreOn) {
    ASSERT_TRUE(engine.OpenOutput());
    EXPECT_TRUE(headless::HeadlessAudioMonoOutputNames().empty()) << "off until asked for";
    EXPECT_TRUE(Play().outputs.empty());

    ASSERT_TRUE(engine.SetInstrumentOutputs(true));
    const std::vector<std::string> names = headless::HeadlessAudioMonoOutputNames();
    EXPECT_EQ(names, (std::vector<std::string>{"rolling_snare", "cymbal_1", "cymbal_2", "snare", "timbal_2",
                                               "charleston", "triangle", "clave", "block_2", "timbal_1", "block_1",
                                               "bass_drum"}));

    // The wish holds for the next output opened, and a device that cannot carry them says so.
    engine.CloseOutput();
    headless::SetHeadlessAudioMonoOutputs(false);
    ASSERT_TRUE(engine.OpenOutput());
    EXPECT_FALSE(engine.HasInstrumentOutputs());
    EXPECT_TRUE(engine.WantsInstrumentOutputs());
    engine.CloseOutput();
    headless::SetHeadlessAudioMonoOutputs(true);
    ASSERT_TRUE(engine.OpenOutput());
    EXPECT_TRUE(engine.HasInstrumentOutputs());
    EXPECT_EQ(headless::HeadlessAudioMonoOutputNames().size(), static_cast<std::size_t>(kInstrumentCount));

    EXPECT_FALSE(engine.SetInstrumentOutputs(false));
    EXPECT_TRUE(headless::HeadlessAudioMonoOutputNames().empty());
    EXPECT_TRUE(Play().outputs.empty());
}

// Each output against an engine that plays that instrument's steps alone with the reverb off:
// the same frames as its main pair's average, so the output holds its instrument only, at
// its gain and the master's, and none of the reverb the main pair here carries.
TEST_F(InstrumentOutputs, EachOutputCarriesItsInstrumentAloneDryAtItsGains) {
    engine.SetReverbEnabled(true);
    ASSERT_TRUE(engine.OpenOutput());
    ASSERT_TRUE(engine.SetInstrumentOutputs(true));
    StartPattern(engine);
    const Heard heard = Play();
    ASSERT_EQ(heard.outputs.size(), static_cast<std::size_t>(kInstrumentCount));

    for (int k = 0; k < kInstrumentCount; ++k) {
        SCOPED_TRACE(k);
        AudioEngine alone;
        LoadNoises(alone);
        StartPattern(alone, k);
        std::vector<int16_t> pair(2 * kPeriod * kPeriods);
        alone.RenderBlock(pair.data(), kPeriod * kPeriods);
        const std::vector<double> expected = PairAverage(pair);
        const std::vector<float>& output = heard.outputs[static_cast<std::size_t>(k)];
        ASSERT_EQ(output.size(), expected.size());
        ASSERT_GT(Peak(expected), 1000.0) << "the instrument sounds";
        double worst = 0.0;
        for (std::size_t f = 0; f < expected.size(); ++f) {
            ASSERT_FALSE(std::isnan(output[f])) << "frame " << f << " left unwritten";
            worst = std::max(worst, std::fabs(static_cast<double>(output[f]) * 32768.0 - expected[f]));
        }
        EXPECT_LE(worst, kTolerance);
    }
}

TEST_F(InstrumentOutputs, TheTwelveSumToTheMainPairWithinOneStepWithTheReverbOff) {
    ASSERT_TRUE(engine.OpenOutput());
    ASSERT_TRUE(engine.SetInstrumentOutputs(true));
    StartPattern(engine);
    const Heard heard = Play();
    ASSERT_EQ(heard.outputs.size(), static_cast<std::size_t>(kInstrumentCount));
    const std::vector<double> main = PairAverage(heard.pair);
    ASSERT_GT(Peak(main), 3000.0);
    ASSERT_LT(Peak(main), 32000.0) << "the main pair does not clip here";

    double worst = 0.0;
    for (std::size_t f = 0; f < main.size(); ++f) {
        double sum = 0.0;
        for (const std::vector<float>& output : heard.outputs) sum += static_cast<double>(output[f]);
        worst = std::max(worst, std::fabs(sum * 32768.0 - main[f]));
    }
    EXPECT_LE(worst, kTolerance);
}

// Turning them on changes no bit of the main pair; off, buffers handed anyway get silence, as
// do the outputs of a muted engine.
TEST_F(InstrumentOutputs, TheMainPairIsTheSameOnAndOffAndWhatIsNotMixedIsSilence) {
    AudioEngine on, off;
    for (AudioEngine* e : {&on, &off}) {
        LoadNoises(*e);
        e->SetReverbEnabled(true);
        StartPattern(*e);
    }
    ASSERT_FALSE(on.SetInstrumentOutputs(true)) << "no output to carry them";
    std::vector<std::vector<float>> rows(kInstrumentCount, std::vector<float>(kPeriod));
    std::array<float*, kInstrumentCount> buffers{};
    for (std::size_t i = 0; i < rows.size(); ++i) buffers[i] = rows[i].data();
    std::vector<int16_t> pairOn(2 * kPeriod), pairOff(2 * kPeriod);
    bool sounded = false;
    for (uint32_t p = 0; p < kPeriods; ++p) {
        on.RenderBlock(pairOn.data(), kPeriod, buffers);
        off.RenderBlock(pairOff.data(), kPeriod);
        ASSERT_EQ(pairOn, pairOff) << "period " << p;
        sounded = sounded || std::any_of(rows[0].begin(), rows[0].end(), [](float v) { return v != 0.0f; });
    }
    EXPECT_TRUE(sounded);

    const struct {
        bool outputs;
        bool muted;
    } silent[] = {{false, false}, {true, true}};
    for (const auto& c : silent) {
        SCOPED_TRACE(c.outputs);
        on.SetInstrumentOutputs(c.outputs);
        on.SetMuted(c.muted);
        for (std::vector<float>& row : rows) row.assign(kPeriod, 1.0f);
        on.RenderBlock(pairOn.data(), kPeriod, buffers);
        for (const std::vector<float>& row : rows) {
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](float v) { return v == 0.0f; }));
        }
    }
}

}  // namespace
}  // namespace quillmark
