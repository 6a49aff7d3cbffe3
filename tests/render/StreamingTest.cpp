/*
 * Checks that a render can be streamed to a WAV file in bounded memory, that the streamed bytes
 * equal a render held whole, and that decoding fewer instruments changes nothing. Cards go into a
 * render machine, blocks flow from it to a sample sink, and the WAV writer passes bytes on to a
 * recording sink whose counters the tests read. A machine moves on as it renders, so every
 * comparison starts two machines from the same card. The last test feeds the progress line made-up
 * times, so it never waits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DemoCard.h"
#include "OfflineRender.h"
#include "ProgressLine.h"
#include "WavFile.h"
#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "cards/CardFile.h"
#include "platform/Files.h"
#include "tests/render/FactoryCards.h"
#include "tests/render/WavData.h"

namespace quillmark {
namespace {

// A text that does not parse fails the test without stopping it: a fatal assertion cannot be used
// in a function that returns a value, so a default card is returned instead.
PunchCard CardOf(const std::string& text) {
    auto card = ParseCardFile(text);
    EXPECT_TRUE(card);
    return card.value_or(PunchCard{});
}

// Keeps the bytes (or only counts them) and how the writer handed them over.
class RecordingBytes : public render::ByteSink {
public:
    explicit RecordingBytes(bool keep) : keep_(keep) {}
    // The counters run in both modes, so a long render can be measured without storing it.
    bool Append(std::string_view bytes) override {
        largestAppend = std::max(largestAppend, bytes.size());
        appended += bytes.size();
        if (keep_) this->bytes.append(bytes);
        return true;
    }
    // Replaces as many bytes as the header has, so the samples after it do not move. The total of
    // appended bytes is left alone, because the file does not grow.
    bool OverwriteStart(std::string_view header) override {
        if (keep_) bytes.replace(0, header.size(), header);
        return true;
    }
    std::string bytes;
    std::size_t largestAppend = 0;
    uint64_t appended = 0;

private:
    bool keep_;
};

// Between every two blocks the render hands on, it must not have rendered more than one
// block ahead, nor the writer hold more than its buffer: memory flat in the length.
class BoundedWriter : public render::SampleSink {
public:
    BoundedWriter(render::WavWriter& writer, const RecordingBytes& file, AudioEngine& engine)
        : writer_(writer), file_(file), engine_(engine) {}
    bool Take(std::span<const int16_t> interleaved) override {
        // Here `taken` still leaves out the block being handed over, so a render in step with its
        // sink is ahead by that one block at most. The flag stays false after a single miss,
        // however many good blocks follow.
        aheadOk = aheadOk && engine_.RenderedFrameCount() - taken <= kBlockFrames;
        taken += interleaved.size() / 2;
        const bool ok = writer_.Take(interleaved);
        // A frame is two 16-bit samples, hence 4 bytes. What was given to the writer, less what
        // reached the file, is what it still holds; this is measured after its `Take`, when the
        // new block is counted on both sides.
        const uint64_t given = render::kWavHeaderBytes + 4 * taken;
        heldOk = heldOk && given - file_.appended <= render::WavWriter::kBufferBytes;
        return ok;
    }
    uint64_t taken = 0;
    bool aheadOk = true;
    bool heldOk = true;

private:
    render::WavWriter& writer_;
    const RecordingBytes& file_;
    AudioEngine& engine_;
};

// A machine whose instruments are one-frame clicks: rendering is cheap, the length is not.
std::unique_ptr<render::RenderMachine> ClickMachine() {
    auto machine = std::make_unique<render::RenderMachine>();
    for (int number = 0; number < kInstrumentCount; ++number) {
        // Each instrument gets its own level, 0.02 for number 0 up to 0.24 for number 11, so a
        // mix-up of two instruments would change the samples.
        const float amplitude = 0.02f * static_cast<float>(number + 1);
        machine->sound.LineSampleTable[static_cast<std::size_t>(InstrumentLineOf(number))]
                                      [static_cast<std::size_t>(InstrumentSideOf(number))] =
            machine->sound.audioEngine.AddSample(SampleData{kOutputRate, {amplitude}, {amplitude}});
    }
    return machine;
}

TEST(StreamingRenderTest, AnHourIsWrittenAsItIsRenderedThroughAFixedBuffer) {
    PunchCard card = CardOf(std::string(render::kDemoCardText));
    card.settings.effectEnabled = false;
    const auto machine = ClickMachine();
    render::StartMachineWithCard(*machine, card);
    RecordingBytes file(false);
    render::WavWriter writer(file, kOutputRate);
    ASSERT_TRUE(writer.Start());
    BoundedWriter sink(writer, file, machine->sound.audioEngine);
    // At 48 kHz this is 172,800,077 frames, about 691 MB of samples, which is why the recording
    // sink only counts here.
    const uint64_t frames = 60 * 60 * uint64_t{kOutputRate} + 77;  // and a partial last block
    ASSERT_TRUE(render::RenderRunningMachine(*machine, frames, sink));
    // Must come before the total is compared: until then the tail of the samples may still sit in
    // the writer's buffer.
    ASSERT_TRUE(writer.Finish());
    EXPECT_EQ(sink.taken, frames);
    EXPECT_TRUE(sink.aheadOk) << "the render ran ahead of the file";
    EXPECT_TRUE(sink.heldOk) << "the writer held more than its buffer";
    EXPECT_LE(file.largestAppend, render::WavWriter::kBufferBytes);
    EXPECT_EQ(file.appended, render::kWavHeaderBytes + 4 * frames);
}

TEST(StreamingRenderTest, TheStreamedFileIsTheWholeRenderWithItsSizesInTheHeader) {
    // Longer than the buffer, so the header is put back after several appends.
    const auto machine = ClickMachine();
    const PunchCard card = CardOf(std::string(render::kDemoCardText));
    render::StartMachineWithCard(*machine, card);
    const uint64_t frames = 3 * kOutputRate + 5;
    const std::vector<int16_t> whole = render::RenderRunningMachine(*machine, frames);

    // The first machine has already played past its start, so the same frames can only come from a
    // fresh one.
    const auto again = ClickMachine();
    render::StartMachineWithCard(*again, card);
    RecordingBytes file(true);
    render::WavWriter writer(file, kOutputRate);
    ASSERT_TRUE(writer.Start());
    ASSERT_TRUE(render::RenderRunningMachine(*again, frames, writer));
    ASSERT_TRUE(writer.Finish());
    ASSERT_GT(file.bytes.size(), 4 * render::WavWriter::kBufferBytes);
    // The reader refuses a file whose two size fields disagree with its length, so this fails
    // unless the final sizes, 576,020 bytes of samples for 144,005 frames, were put into the
    // header.
    const auto samples = testing::ReadStereo48k16(file.bytes);
    ASSERT_TRUE(samples) << "not a complete, consistent WAV file";
    EXPECT_TRUE(*samples == whole);
}

// Only the instruments a card can sound are decoded; the render is the same to the byte as
// with all twelve, and each keeps its number (the reverb sends go by it).
TEST(StreamingRenderTest, DecodingOnlyTheInstrumentsInUseRendersTheSameBytes) {
    // The order matters: the checks at the end take the first entry as the demo and the last as
    // the card with the fader down.
    std::vector<std::pair<std::string, PunchCard>> cards = {{"demo", CardOf(std::string(render::kDemoCardText))}};
    for (std::size_t slot : {0u, 3u, 7u}) {
        cards.emplace_back(testing::kFactoryRhythms[slot].title,
                           CardOf(platform::ReadWholeFile(CardFilePath(testing::kFactoryFolder, slot)).bytes));
    }
    // A copy, not a reference, since the next `emplace_back` may move the vector's elements.
    PunchCard faderDown = cards[0].second;
    faderDown.settings.lineVolumes[5] = 0.0f;  // block 1 and bass drum
    cards.emplace_back("a line's fader down", faderDown);

    std::vector<std::array<bool, kInstrumentCount>> used;
    for (const auto& [name, card] : cards) {
        SCOPED_TRACE(name);
        const auto all = std::make_unique<render::RenderMachine>();
        LoadInstruments(all->sound);
        render::StartMachineWithCard(*all, card);
        const auto some = std::make_unique<render::RenderMachine>();
        // The card goes in before the run switch is pressed, because the instruments to load are
        // worked out from the inserted card and have to be there when it starts to sound.
        render::InsertCard(*some, card);
        used.push_back(render::InstrumentsInUse(*some));
        ASSERT_TRUE(render::LoadInstrumentsInUse(*some, used.back()));
        render::PressRun(*some);
        const uint64_t frames = 4 * kOutputRate;
        EXPECT_TRUE(render::RenderRunningMachine(*all, frames) == render::RenderRunningMachine(*some, frames));
    }
    // The demo: block 2 of line 4 and the B side of every line; the fader takes line 5's away.
    const std::array<bool, kInstrumentCount> demo = {false, true, false, true, false, true,
                                                     false, true, true,  true, false, true};
    EXPECT_EQ(used[0], demo);
    std::array<bool, kInstrumentCount> withoutLine5 = demo;
    withoutLine5[11] = false;
    EXPECT_EQ(used.back(), withoutLine5);
}

TEST(ProgressLineTest, ShowsOnlyOnceARenderTakesASecondAndAtMostTenTimesASecond) {
    using namespace std::chrono_literals;
    const auto start = render::ProgressLine::Clock::time_point{} + 5s;
    render::ProgressLine quick(48000 * 8, 48000, start);
    EXPECT_EQ(quick.At(48000 * 4, start + 900ms), "");
    EXPECT_EQ(quick.End(), "") << "a render under a second prints nothing";

    render::ProgressLine line(48000 * 60, 48000, start);
    const struct { std::chrono::milliseconds at; uint64_t frames; const char* text; } steps[] = {
        {999ms, 48000 * 10, ""},
        {1000ms, 48000 * 15, "\rrendered 15.0 of 60.0 s (25%)"},
        {1099ms, 48000 * 16, ""},
        {1100ms, 48000 * 30 + 24000, "\rrendered 30.5 of 60.0 s (50%)"},
    };
    // The gap counts from the last line shown: 1099 ms is 99 ms after the one at 1000 and stays
    // silent, 1100 ms is due. The percentage is cut, not rounded: 30.5 of 60 s is 50.8% and shows
    // as 50%.
    for (const auto& s : steps) EXPECT_EQ(line.At(s.frames, start + s.at), s.text) << s.at.count();
    // Once a line has been shown, the end always brings it to the full length and closes it with a
    // newline, though the last call stood at 30.5 s.
    EXPECT_EQ(line.End(), "\rrendered 60.0 of 60.0 s (100%)\n");
}

}  // namespace
}  // namespace quillmark
