// The instruments' own outputs of the plugin in the project's own host: each carries its
// instrument's dry sound at the gains of the main mix and nothing else, the twelve sum to
// the main pair's average, the reverb stays out of them, and outputs the host leaves
// unconnected change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "audio/Instruments.h"
#include "plugin/PluginUris.h"
#include "tests/plugin/Lv2TestHost.h"
#include "tests/plugin/RunAllocations.h"

namespace quillmark::plugin::testing {
namespace {

struct Played {
    int instrument;
    int line;
    std::vector<int> steps;
};
// The bass drum, the snare and the clave, on lines at different volumes.
const std::vector<Played> kPlayed{{11, 5, {0, 8}}, {3, 1, {4, 12}}, {7, 3, {2, 10}}};
constexpr uint32_t kAll = (1u << kInstrumentCount) - 1;
// A bar and a half at 120 BPM.
constexpr uint64_t kFrames = 24 * 6000;

// Rolls the host from its frame 0 in blocks of 256 with these instruments playing, the
// master at 0.8, line 2 at 0.4, and the reverb on (sends on the snare and the bass drum)
// or off.
void Roll(PluginRun& run, const std::vector<Played>& played, uint32_t connected, bool reverb) {
    run.ConnectInstrumentOutputs(connected);
    run.SetControl("master", 0.8f);
    run.SetControl("line2", 0.4f);
    run.SetControl("effect", reverb ? 1.0f : 0.0f);
    run.SetControl("send4", 1.0f);
    run.SetControl("send12", 0.5f);
    for (uint64_t done = 0; done < kFrames; done += 256) {
        std::vector<HostEvent> events;
        if (done == 0) {
            for (const Played& p : played) {
                events.push_back(HostEvent::Switch(p.instrument, true));
                for (int step : p.steps) events.push_back(HostEvent::StepKey(p.line, step, true));
            }
            events.push_back(HostEvent::Position(0, 0, 1.0, 120.0));
        }
        run.Run(static_cast<uint32_t>(std::min<uint64_t>(256, kFrames - done)), events);
    }
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    return peak;
}

// The largest difference between a and the average of left and right, frame by frame.
float LargestDifferenceFromAverage(const std::vector<float>& a, const std::vector<float>& left,
                                   const std::vector<float>& right) {
    float largest = 0.0f;
    for (std::size_t f = 0; f < a.size(); ++f) largest = std::max(largest, std::fabs(a[f] - 0.5f * (left[f] + right[f])));
    return largest;
}

// A float's rounding at the levels played here (below 1), with room for a sum of twelve.
constexpr float kFloatRounding = 4e-7f;

TEST(PluginInstrumentOutputs, EachCarriesItsInstrumentAloneAndTheTwelveSumToTheMainPair) {
    Lv2World world;
    PluginRun all(world, 48000.0);
    Roll(all, kPlayed, kAll, false);
    if (AllocationsCountable()) {
        EXPECT_EQ(all.AllocationsInRun(), 0u);
    }
    ASSERT_EQ(all.left.size(), kFrames);
    std::vector<float> sum(kFrames, 0.0f);
    for (const std::vector<float>& output : all.instruments) {
        ASSERT_EQ(output.size(), kFrames);
        for (std::size_t f = 0; f < kFrames; ++f) sum[f] += output[f];
    }
    EXPECT_GT(Peak(sum), 0.05f);
    EXPECT_LE(LargestDifferenceFromAverage(sum, all.left, all.right), kFloatRounding);

    for (int n = 0; n < kInstrumentCount; ++n) {
        SCOPED_TRACE(InstrumentPortName(n));
        const auto played = std::find_if(kPlayed.begin(), kPlayed.end(), [&](const Played& p) { return p.instrument == n; });
        const std::vector<float>& output = all.instruments[static_cast<std::size_t>(n)];
        if (played == kPlayed.end()) {
            EXPECT_EQ(Peak(output), 0.0f);
            continue;
        }
        // The main pair of a machine where it plays alone, at the same gains.
        PluginRun alone(world, 48000.0);
        Roll(alone, {*played}, 0, false);
        EXPECT_GT(Peak(output), 0.01f);
        EXPECT_LE(LargestDifferenceFromAverage(output, alone.left, alone.right), kFloatRounding);
    }
}

TEST(PluginInstrumentOutputs, TheReverbStaysOutAndUnconnectedOutputsChangeNothing) {
    Lv2World world;
    // After the first version's ports, named as the standalone's JACK ports are.
    for (int n = 0; n < kInstrumentCount; ++n) {
        const LilvPort* port = lilv_plugin_get_port_by_index(world.Plugin(), kFirstInstrumentOutPort + static_cast<uint32_t>(n));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(std::string_view(lilv_node_as_string(lilv_port_get_symbol(world.Plugin(), port))), InstrumentPortName(n));
    }
    EXPECT_EQ(lilv_plugin_get_num_ports(world.Plugin()), kPortCount);

    PluginRun dry(world, 48000.0);
    Roll(dry, kPlayed, kAll, false);
    PluginRun wet(world, 48000.0);
    Roll(wet, kPlayed, kAll, true);
    EXPECT_FALSE(wet.left == dry.left) << "the reverb is not heard in the main pair";
    for (std::size_t n = 0; n < dry.instruments.size(); ++n) EXPECT_TRUE(wet.instruments[n] == dry.instruments[n]) << n;

    // None connected: the main pair is the same to the bit; one connected: that one is.
    PluginRun none(world, 48000.0);
    Roll(none, kPlayed, 0, true);
    EXPECT_TRUE(none.left == wet.left);
    EXPECT_TRUE(none.right == wet.right);
    PluginRun one(world, 48000.0);
    Roll(one, kPlayed, 1u << 11, true);
    EXPECT_TRUE(one.instruments[11] == wet.instruments[11]);
    EXPECT_TRUE(one.left == wet.left);
    for (std::size_t n = 0; n < 11; ++n) EXPECT_TRUE(one.instruments[n].empty());
}

}  // namespace
}  // namespace quillmark::plugin::testing
