/*
 * Runs the render tool as a child process and judges it by its exit status, its standard error,
 * the files it leaves and the samples it writes. The sound tests take the demo card, some with
 * changed settings written to a card file, and render it. DetectOnsets then turns the samples into
 * frame numbers, to be held against the due frames ExpectedOnsetFrames works out from the same
 * card. The failure tests tell two statuses apart: 2 for arguments or a card the tool refuses, 1
 * for an output it cannot write. The RenderArgumentsTest cases call the parser and the length
 * calculation directly, with no process or card file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DemoCard.h"
#include "RenderArguments.h"
#include "WavFile.h"
#include "cards/CardFile.h"
#include "platform/Files.h"
#include "tests/files/TempFolder.h"
#include "tests/render/RenderProcess.h"
#include "tests/render/StepGrid.h"
#include "tests/render/WavData.h"

namespace quillmark {
namespace {

using testing::ExpectedOnsetFrames;
using testing::ReadStereo48k16;
using testing::RunRenderTool;
using testing::TempFolder;

PunchCard DemoCard() {
    // A fatal ASSERT cannot be used in a function that returns a value, so a parse failure is
    // recorded here and an empty card handed back instead of reading an optional that holds
    // nothing.
    auto card = ParseCardFile(render::kDemoCardText);
    EXPECT_TRUE(card);
    return card.value_or(PunchCard{});
}

// Frames where the sound jumps: the squared first difference of the mono sum rises far
// above its mean over the 256 frames before (silence before the file). One onset per 256
// frames at most.
std::vector<uint64_t> DetectOnsets(const std::vector<int16_t>& stereo) {
    const std::size_t frames = stereo.size() / 2;
    std::vector<double> energy(frames, 0.0);
    // Frame 0 has no frame before it, so it is measured against silence. Without this, a step that
    // sounds on the very first frame could be missed.
    if (frames > 0) energy[0] = std::pow(static_cast<double>(stereo[0]) + stereo[1], 2.0);
    for (std::size_t i = 1; i < frames; ++i) {
        const double now = static_cast<double>(stereo[2 * i]) + stereo[2 * i + 1];
        const double before = static_cast<double>(stereo[2 * i - 2]) + stereo[2 * i - 1];
        // The difference, not the level, is squared: a loud but slowly moving ring scores low,
        // while the sharp edge of a new hit scores high.
        energy[i] = (now - before) * (now - before);
    }
    constexpr std::size_t kWindow = 256;
    std::vector<uint64_t> onsets;
    // Running sum of the energies of the 256 frames before frame i, which spares adding up the
    // window again for every frame.
    double windowSum = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        // Near the start fewer than 256 frames have been summed, but the divisor stays 256, so the
        // frames missing before the file count as silence.
        const double mean = windowSum / kWindow;
        // The constant 2000 is the floor that applies after silence: with a mean of 0, a jump of
        // 45 in left plus right gives 2025 and counts, one of 44 gives 1936 and does not. The
        // distance to the last onset keeps one attack, which may stay above the threshold for many
        // frames, from being reported more than once.
        if (energy[i] > 30.0 * mean + 2000.0 && (onsets.empty() || i - onsets.back() >= kWindow)) {
            onsets.push_back(i);
        }
        // Added only after the test above, so a frame never raises the mean it is compared with.
        windowSum += energy[i];
        // Drops the oldest frame once the window is full. After i = 256 the sum covers frames 1 to
        // 256, just what frame 257 needs.
        if (i >= kWindow) windowSum -= energy[i - kWindow];
    }
    return onsets;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. Standard error
// goes to its own folder so that the listing of work can be compared exactly with what the tool
// should leave there.
class RenderToolTest : public ::testing::Test {
protected:
    TempFolder work;     // inputs and outputs of the tool
    TempFolder scratch;  // the captured standard error
};

TEST_F(RenderToolTest, DemoRenderIsAStandardWavWhoseOnsetsFallOnTheStepGrid) {
    const auto run = RunRenderTool({work / "demo.wav"}, scratch);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    EXPECT_EQ(work.Listing(), "demo.wav\n");
    const auto samples = ReadStereo48k16(TempFolder::Read(work / "demo.wav"));
    ASSERT_TRUE(samples);
    ASSERT_EQ(samples->size(), 2u * 8 * 48000);  // eight seconds by default

    const std::vector<uint64_t> expected = ExpectedOnsetFrames(DemoCard(), 8 * 48000);
    const std::vector<uint64_t> found = DetectOnsets(*samples);
    // Guards the loop below, which would pass without checking anything if the list of expected
    // onsets were empty.
    ASSERT_GT(expected.size(), 40u);
    // The run switch's step 0 sounds on the file's first frame.
    EXPECT_EQ(expected.front(), 0u);
    // Every step that sounds starts within the first frames after its due frame: a
    // recording's attack may take a few frames to rise, but never starts early.
    const auto nearBlock = [](uint64_t onset, uint64_t blockStart) { return onset >= blockStart && onset < blockStart + 32; };
    // First direction: no due step may be missing from the sound.
    for (uint64_t block : expected) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](uint64_t onset) { return nearBlock(onset, block); }))
            << "no onset at the block of frame " << block;
    }
    // Second direction: onsets that belong to no step. A few are tolerated, since a recording can
    // jump again while it rings; the limit is a tenth of those found, so 50 found allow 5 strays.
    const auto strays = std::count_if(found.begin(), found.end(), [&](uint64_t onset) {
        return std::none_of(expected.begin(), expected.end(), [&](uint64_t block) { return nearBlock(onset, block); });
    });
    EXPECT_LE(static_cast<std::size_t>(strays) * 10, found.size()) << strays << " onsets off the grid";
}

TEST_F(RenderToolTest, CardWithAllFadersDownRendersExactSilence) {
    PunchCard card = DemoCard();
    // Sets every fader to zero while the holes stay punched, so the silence has to come from the
    // volumes and not from an empty pattern.
    card.settings.lineVolumes = {};
    TempFolder::Write(work / "quiet.zelcard", CardFileText(card, 0));
    const auto run = RunRenderTool({"--card", work / "quiet.zelcard", "--seconds", "3.5", work / "quiet.wav"}, scratch);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const auto samples = ReadStereo48k16(TempFolder::Read(work / "quiet.wav"));
    ASSERT_TRUE(samples);
    // 3.5 s at 48000 frames a second are 168000 frames, each with a left and a right sample. A
    // fraction of a second must not be rounded away.
    EXPECT_EQ(samples->size(), 2u * 168000);
    EXPECT_TRUE(std::all_of(samples->begin(), samples->end(), [](int16_t s) { return s == 0; }));
}

TEST_F(RenderToolTest, CardFromAFileIsPlayedAtItsOwnTempo) {
    PunchCard card = DemoCard();
    // The knob runs from 40 to 240 BPM, 40 + 200 * 1.0 here, which puts the steps 3000 frames
    // apart.
    card.settings.tempoNormalized = 1.0f;  // 240 BPM: every 62.5 ms
    card.settings.effectEnabled = false;
    // The blocks are soft enough to hide under the hi-hat's ring from the step before, where
    // this energy detector would miss them.
    card.settings.lineVolumes[4] = 0.0f;
    TempFolder::Write(work / "fast.zelcard", CardFileText(card, 0));
    const auto run = RunRenderTool({"--card", work / "fast.zelcard", "--seconds", "2", work / "fast.wav"}, scratch);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    const auto samples = ReadStereo48k16(TempFolder::Read(work / "fast.wav"));
    ASSERT_TRUE(samples);
    const std::vector<uint64_t> found = DetectOnsets(*samples);
    // Only missing onsets are looked for here; extra ones do not fail the test.
    for (uint64_t block : ExpectedOnsetFrames(card, 2 * 48000)) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](uint64_t onset) {
            return onset >= block && onset < block + 32;
        })) << block;
    }
}

// Four bars at 120 BPM are eight seconds whatever the card's length, and the file starts
// on the first step.
TEST_F(RenderToolTest, BarsRenderExactlyThatManyBarsOfTheCardsTempo) {
    PunchCard card = DemoCard();
    card.settings.tempoNormalized = 0.4f;
    // A bar stays 16 steps although the pattern has 12. The four bars hold 64 steps: the pattern
    // five times over and then its first 4 steps again.
    card.settings.sequenceLength = 12;
    card.settings.effectEnabled = false;
    card.settings.lineVolumes[4] = 0.0f;  // the blocks hide under the hi-hat, as above
    TempFolder::Write(work / "waltz.zelcard", CardFileText(card, 0));
    const auto run = RunRenderTool({"--card", work / "waltz.zelcard", "--bars", "4", work / "loop.wav"}, scratch);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    const auto samples = ReadStereo48k16(TempFolder::Read(work / "loop.wav"));
    ASSERT_TRUE(samples);
    // At 120 BPM a step is 6000 frames, a bar 96000 and four bars 384000.
    EXPECT_EQ(samples->size(), 2u * 384000);
    const std::vector<uint64_t> found = DetectOnsets(*samples);
    ASSERT_FALSE(found.empty());
    EXPECT_LT(found.front(), 32u) << "a recording's attack rises in a few frames";
    const std::vector<uint64_t> expected = ExpectedOnsetFrames(card, 384000);
    for (uint64_t frame : expected) {
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](uint64_t onset) { return onset >= frame && onset < frame + 32; }))
            << frame;
    }
}

TEST_F(RenderToolTest, EveryFailureIsOneLineAndExitTwoWithNoFileLeft) {
    // The literal is split because E is a hex digit and would be taken into the \x7f escape. The
    // explicit length of 7 keeps the three zero bytes, at which a plain C string would end.
    TempFolder::Write(work / "garbage.zelcard", std::string("\x7f" "ELF\0\0\0", 7));
    // Outside the folder inspected: 40 BPM, six seconds a bar.
    PunchCard slow = DemoCard();
    slow.settings.tempoNormalized = 0.0f;
    TempFolder::Write(scratch / "slow.zelcard", CardFileText(slow, 0));
    // Shared by the cases below: a file left here by one of them would show in the listing check
    // of that case.
    const std::string out = work / "out.wav";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        // Text the error line must contain, so that a case cannot pass by failing for some other
        // reason.
        const char* mentions;
    } cases[] = {
        {"no arguments", {}, "no output file"},
        {"seconds without a value", {out, "--seconds"}, "--seconds"},
        {"seconds not a number", {"--seconds", "abc", out}, "abc"},
        {"seconds with a unit", {"--seconds", "8s", out}, "8s"},
        {"zero seconds", {"--seconds", "0", out}, "--seconds"},
        {"negative seconds", {"--seconds", "-1", out}, "--seconds"},
        {"more seconds than a WAV file holds", {"--seconds", "22370", out}, "22369"},
        {"seconds not finite", {"--seconds", "inf", out}, "--seconds"},
        {"seconds twice", {"--seconds", "1", "--seconds", "2", out}, "twice"},
        {"card without a value", {out, "--card"}, "--card"},
        {"bars and seconds", {"--bars", "4", "--seconds", "2", out}, "both"},
        {"zero bars", {"--bars", "0", out}, "whole number"},
        {"bars not whole", {"--bars", "2.5", out}, "2.5"},
        // 3728 bars of 6 s fit in 22369 s; 3729 do not.
        {"more bars than a WAV file holds at the card's tempo", {"--card", scratch / "slow.zelcard", "--bars", "3729", out},
         "22369"},
        {"unknown option", {"--loud", out}, "--loud"},
        {"two outputs", {out, work / "second.wav"}, "second.wav"},
        {"missing card", {"--card", work / "missing.zelcard", out}, "no such file"},
        {"card that is a folder", {"--card", work.Path(), out}, "not a regular file"},
        {"invalid card", {"--card", work / "garbage.zelcard", out}, "not a valid card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = RunRenderTool(c.arguments, scratch);
        EXPECT_EQ(run.exitStatus, 2);
        // Exactly one newline: neither an empty message nor a second line, such as a usage text,
        // is accepted.
        EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1) << run.standardError;
        EXPECT_TRUE(run.standardError.starts_with("percussomatic-render: ")) << run.standardError;
        EXPECT_NE(run.standardError.find(c.mentions), std::string::npos) << run.standardError;
        EXPECT_EQ(work.Listing(), "garbage.zelcard\n");
    }
}

TEST_F(RenderToolTest, AnOutputThatCannotBeWrittenIsExitOneWithTheSystemsReasonAndNoHalfFile) {
    TempFolder::Write(work / "out.wav", "earlier render");
    ASSERT_EQ(platform::MakeDirectories(work / "folder"), platform::FileStatus::ok);
    const struct {
        const char* what;
        // Whole commands, not just arguments, because one case starts the tool through a shell.
        // There the ignored XFSZ signal stays ignored across exec, so crossing the size limit
        // makes the write fail instead of killing the tool, and exec makes the status the tool's
        // own. That case gives no --seconds: the default eight seconds are 1536000 bytes of
        // samples, far past the limit.
        std::vector<std::string> command;
        const char* reason;
    } cases[] = {
        {"output in a missing folder", {PERCUSSOMATIC_RENDER_TOOL, "--seconds", "0.1", work / "no/such/out.wav"},
         "No such file or directory"},
        {"output that is a folder", {PERCUSSOMATIC_RENDER_TOOL, "--seconds", "0.1", work / "folder"}, "Is a directory"},
#ifndef _WIN32
        // A file size limit fails a write half way through, as a full disk does.
        {"the disk fills up", {"/bin/sh", "-c", "ulimit -f 64; trap '' XFSZ; exec \"$0\" \"$@\"", PERCUSSOMATIC_RENDER_TOOL,
          work / "out.wav"}, "File too large"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // RunRenderTool always puts the tool first in the command, which would not suit the shell
        // case, so the process is started directly.
        const int status = testing::RunProcess(c.command, scratch / "stderr.txt");
        const std::string error = TempFolder::Read(scratch / "stderr.txt");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_TRUE(error.starts_with("percussomatic-render: cannot write")) << error;
#ifndef _WIN32  // the system's words differ there
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
#endif
        EXPECT_GT(error.size(), error.find("': ") + 4) << "no reason given: " << error;
        // A partly written file under any other name in the folder would show up here.
        EXPECT_EQ(work.Listing(), "folder\nout.wav\n");
        EXPECT_EQ(TempFolder::Read(work / "out.wav"), "earlier render");
    }
}

TEST_F(RenderToolTest, AFailedRunLeavesAnEarlierOutputAsItWas) {
    TempFolder::Write(work / "out.wav", "earlier render");
    // The card breaks off after its title, so the run must be refused before the existing output
    // is touched.
    TempFolder::Write(work / "bad.zelcard", "_PERCUSSOMATIC_CARD_V4\nTITLE=cut short\n");
    const auto run = RunRenderTool({"--card", work / "bad.zelcard", work / "out.wav"}, scratch);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(TempFolder::Read(work / "out.wav"), "earlier render");
}

// Streamed, a render is bounded only by the 32-bit sizes of the WAV header.
TEST(RenderArgumentsTest, SecondsUpToWhatAWavFileHolds) {
    const auto parsed = render::ParseRenderArguments({"--seconds", "22369", "out.wav"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.request.seconds, 22369.0);
    // A frame is 4 bytes, so 22369 s take 4294848000 bytes, just under 2^32 = 4294967296. One more
    // second adds 192000 and goes over.
    const uint64_t frames = 22369ull * 48000;
    EXPECT_LE(4 * frames, render::kMaxWavDataBytes);
    EXPECT_GT(4 * (frames + 48000), render::kMaxWavDataBytes) << "the limit could be a second longer";
    EXPECT_FALSE(render::ParseRenderArguments({"--seconds", "22369.01", "out.wav"}).ok);
}

TEST(RenderArgumentsTest, BarsAreAWholeNumberFromOneAndNeverBesideSeconds) {
    const struct {
        std::vector<std::string> arguments;
        const char* mentions;  // empty: accepted
        // Compared only in the accepted cases; the 0 in the others is a filler.
        uint64_t bars;
    } cases[] = {
        {{"--bars", "1", "out.wav"}, "", 1},
        {{"out.wav", "--bars", "22369"}, "", 22369},
        {{"--bars", "0", "out.wav"}, "whole number", 0},
        {{"--bars", "-2", "out.wav"}, "'-2'", 0},
        {{"--bars", "+2", "out.wav"}, "'+2'", 0},
        {{"--bars", "2.0", "out.wav"}, "'2.0'", 0},
        {{"--bars", "4x", "out.wav"}, "'4x'", 0},
        {{"--bars", "", "out.wav"}, "''", 0},
        {{"--bars", "22370", "out.wav"}, "22369", 0},
        {{"--bars", "18446744073709551616", "out.wav"}, "18446744073709551616", 0},
        {{"out.wav", "--bars"}, "--bars needs a value", 0},
        {{"--bars", "2", "--bars", "3", "out.wav"}, "twice", 0},
        {{"--bars", "2", "--seconds", "3", "out.wav"}, "cannot both", 0},
        {{"--seconds", "3", "--bars", "2", "out.wav"}, "cannot both", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto parsed = render::ParseRenderArguments(c.arguments);
        // An empty mentions marks a case that must be accepted. The largest accepted count equals
        // the limit in seconds, because the shortest bar, at 240 BPM, lasts one second; slower
        // tempos are left to RenderFrames, as the next test shows.
        if (*c.mentions == '\0') {
            ASSERT_TRUE(parsed.ok) << parsed.error;
            EXPECT_EQ(parsed.request.bars, c.bars);
            continue;
        }
        EXPECT_FALSE(parsed.ok);
        EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
    }
}

// The card's tempo bounds the bars: at 240 BPM a bar is one second and the limit is reached
// exactly; at 40 BPM six, and one more bar than fits is refused.
TEST(RenderArgumentsTest, BarsFitWhatAWavFileHoldsAtTheCardsTempo) {
    const auto lengthOf = [](uint64_t bars, double bpm) {
        render::RenderRequest request;
        request.bars = bars;
        // The last argument is the frames in one step, a quarter of a beat: 3000 at 240 BPM, 18000
        // at 40 BPM.
        return render::RenderFrames(request, 48000, 48000.0 * 60.0 / (4.0 * bpm));
    };
    const render::RenderLength fastest = lengthOf(22369, 240.0);
    ASSERT_TRUE(fastest.ok) << fastest.error;
    EXPECT_EQ(fastest.frames, 22369ull * 48000);
    EXPECT_LE(4 * fastest.frames, render::kMaxWavDataBytes);
    const render::RenderLength slowest = lengthOf(3728, 40.0);
    ASSERT_TRUE(slowest.ok) << slowest.error;
    // 3728 bars of 6 s are 22368 s, one second inside the limit; the next bar would reach 22374 s.
    EXPECT_EQ(slowest.frames, 3728ull * 6 * 48000);
    const render::RenderLength tooLong = lengthOf(3729, 40.0);
    EXPECT_FALSE(tooLong.ok);
    // RenderFrames is given frames per step and not a tempo, so the 40 BPM in its message has to
    // be worked back from 18000 frames.
    EXPECT_NE(tooLong.error.find("40 BPM"), std::string::npos) << tooLong.error;
    // Without bars, the seconds, to the frame after them.
    render::RenderRequest seconds;
    seconds.seconds = 0.5000001;
    // 0.5000001 s are 24000.0048 frames, which round up to 24001; rounding to the nearest would
    // give 24000.
    EXPECT_EQ(render::RenderFrames(seconds, 48000, 6000.0).frames, 24001u);
}

TEST_F(RenderToolTest, HelpPrintsTheUsageAndRendersNothing) {
    // An output path is given as well, to show that --help wins over it and no file is made.
    const auto run = RunRenderTool({"--help", work / "out.wav"}, scratch);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(work.Listing(), "");
}

}  // namespace
}  // namespace quillmark
