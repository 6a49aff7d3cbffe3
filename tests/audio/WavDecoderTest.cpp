/*
 * Builds small WAV files in memory, byte by byte, and checks what the decoder makes of them. The
 * helpers stack up: Put16, Put32 and PutId write fields, Chunk wraps a payload, and Riff joins
 * chunks into a file. Some tests read the bytes with DecodeWav or OpenWavStream directly, others
 * load them through an AudioEngine and listen to the rendered output. A stream is opened on memory
 * that the test owns, so the byte vector has to stay alive as long as the stream is in use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/WavDecoder.h"

namespace quillmark {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits, low byte first, and lets the casts drop the rest: 0x1234 becomes 34 12.
void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so the four bytes come out little-endian, as WAV stores its numbers.
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// The length field holds the payload's own size and leaves the pad byte out. Three bytes of LIST
// therefore make a 12-byte chunk (4 id, 4 length, 3 payload, 1 pad) whose length says 3. A reader
// that steps by the length alone lands one byte short of the next chunk.
Bytes Chunk(const char* id, const Bytes& payload, bool pad = true) {
    Bytes b;
    PutId(b, id);
    Put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    if (pad && payload.size() % 2) b.push_back(0);
    return b;
}

// The division bits / 8u drops the remainder, so 12 bits count as one byte per sample and 4 bits
// as none; the block size and byte rate follow from that. The payload is 16 bytes, plus `extra`
// zero bytes to imitate longer headers.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, std::size_t extra = 0) {
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * (bits / 8u));
    Put16(b, static_cast<uint16_t>(channels * (bits / 8u)));
    Put16(b, bits);
    b.resize(b.size() + extra, 0);
    return Chunk("fmt ", b);
}

// Joins the chunks in the order given, so a test can put data before fmt. With a plain fmt chunk
// followed by data, the samples start at byte 44: 12 for the file header, 24 for fmt and 8 for the
// data header.
Bytes Riff(std::initializer_list<Bytes> chunks) {
    Bytes b;
    PutId(b, "RIFF");
    Put32(b, 0);  // the RIFF length is not consulted
    PutId(b, "WAVE");
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

// Values pass through int16_t first, so -32768 is stored as 00 80 and 256 as 00 01.
Bytes Samples16(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values) Put16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
    return b;
}

// Takes raw bit patterns, not signed values: 0x800000 is the most negative sample and 0x7FFFFF the
// largest. The top byte of each value is dropped.
Bytes Samples24(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v >> 16));
    }
    return b;
}

Bytes Samples32(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) Put32(b, v);
    return b;
}

// Copies the bit pattern instead of converting the number, so NaN and the sign of -0.0 reach the
// file unchanged.
Bytes Floats(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put32(b, bits);
    }
    return b;
}

// One float per frame and side; a mono file is expected to give the same values on both.
struct Decoded {
    uint32_t rate;
    std::vector<float> left;
    std::vector<float> right;
};

// For a rejected file `expected` is left empty and is not looked at.
struct Case {
    const char* what;
    Bytes bytes;
    bool accepted;
    Decoded expected;
};

// Integer samples are expected as the value divided by 2^(bits - 1), so 16-bit -32768 gives -1 and
// 32767 gives 32767/32768. These fractions are exact in a float up to 24 bits, which lets the test
// compare with plain equality. The largest 32-bit value is not exact and rounds to 1.0f. Except
// for the case named for its size, the rejected files are at least 44 bytes long, so each is
// turned down for the fault it names and not for being short.
std::vector<Case> Cases() {
    const Bytes stereo16 = Samples16({-32768, 32767, 1, -1});
    return {
        {"stereo 16-bit extremes", Riff({Fmt(1, 2, 48000, 16), Chunk("data", stereo16)}), true,
         {48000, {-1.0f, 1.0f / 32768}, {32767.0f / 32768, -1.0f / 32768}}},
        {"mono 16-bit copies left to right", Riff({Fmt(1, 1, 44100, 16), Chunk("data", Samples16({-32768, 32767}))}),
         true, {44100, {-1.0f, 32767.0f / 32768}, {-1.0f, 32767.0f / 32768}}},
        {"24-bit extremes", Riff({Fmt(1, 2, 96000, 24), Chunk("data", Samples24({0x800000, 0x7FFFFF}))}), true,
         {96000, {-1.0f}, {8388607.0f / 8388608}}},
        {"32-bit integer extremes", Riff({Fmt(1, 2, 48000, 32), Chunk("data", Samples32({0x80000000u, 0x7FFFFFFFu}))}),
         true, {48000, {-1.0f}, {static_cast<float>(2147483647.0 / 2147483648.0)}}},
        {"float clamped", Riff({Fmt(3, 2, 48000, 32), Chunk("data", Floats({1.5f, -2.0f, 0.25f, -0.5f}))}), true,
         {48000, {1.0f, 0.25f}, {-1.0f, -0.5f}}},
        {"float NaN decodes as silence", Riff({Fmt(3, 1, 48000, 32), Chunk("data", Floats({std::nanf(""), 0.5f}))}),
         true, {48000, {0.0f, 0.5f}, {0.0f, 0.5f}}},
        {"data before fmt", Riff({Chunk("data", Samples16({16384, -16384})), Fmt(1, 2, 22050, 16)}), true,
         {22050, {0.5f}, {-0.5f}}},
        {"odd chunk skipped with its pad byte",
         Riff({Fmt(1, 1, 8000, 16), Chunk("LIST", Bytes{1, 2, 3}), Chunk("data", Samples16({8192}))}), true,
         {8000, {0.25f}, {0.25f}}},
        {"long fmt chunk", Riff({Fmt(1, 1, 8000, 16, 2), Chunk("data", Samples16({8192, 0}))}), true,
         {8000, {0.25f, 0.0f}, {0.25f, 0.0f}}},
        {"trailing partial frame ignored", Riff({Fmt(1, 2, 8000, 16), Chunk("data", Samples16({8192, 8192, 5}))}), true,
         {8000, {0.25f}, {0.25f}}},
        {"later data chunk replaces earlier",
         Riff({Fmt(1, 1, 8000, 16), Chunk("data", Samples16({1})), Chunk("data", Samples16({16384, 16384}))}), true,
         {8000, {0.5f, 0.5f}, {0.5f, 0.5f}}},
        {"12-bit passes the checks and decodes as zeros", Riff({Fmt(1, 1, 8000, 12), Chunk("data", Bytes{1, 2, 3, 4})}),
         true, {8000, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}},
        {"float tag with 16 bits decodes as integers", Riff({Fmt(3, 1, 8000, 16), Chunk("data", Samples16({16384}))}),
         true, {8000, {0.5f}, {0.5f}}},

        {"empty data", Riff({Fmt(1, 2, 48000, 16), Chunk("data", {})}), false, {}},
        {"data length past the end", [] {
             // The data chunk still claims 8 bytes but only 7 follow. The file is 51 bytes long,
             // so the 44-byte minimum is not what rejects it.
             Bytes b = Riff({Fmt(1, 2, 48000, 16), Chunk("data", Samples16({1, 2, 3, 4}))});
             b.resize(b.size() - 1);
             return b;
         }(), false, {}},
        {"no data chunk", Riff({Fmt(1, 2, 48000, 16), Chunk("junk", Bytes(20, 0))}), false, {}},
        {"no fmt chunk", Riff({Chunk("data", Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}))}), false, {}},
        {"short fmt chunk is skipped", Riff({Chunk("fmt ", Bytes(14, 1)), Chunk("data", Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9}))}),
         false, {}},
        {"three channels", Riff({Fmt(1, 3, 48000, 16), Chunk("data", Samples16({1, 2, 3, 4, 5, 6}))}), false, {}},
        {"4-bit", Riff({Fmt(1, 1, 8000, 4), Chunk("data", Bytes(16, 0))}), false, {}},
        {"extensible format", Riff({Fmt(0xFFFE, 2, 48000, 16), Chunk("data", Samples16({1, 2, 3, 4}))}), false, {}},
        {"rate 0", Riff({Fmt(1, 2, 0, 16), Chunk("data", Samples16({1, 2, 3, 4, 5, 6}))}), false, {}},
        {"not RIFF", [] {
             Bytes b = Riff({Fmt(1, 2, 48000, 16), Chunk("data", Samples16({1, 2}))});
             // Spoils the first letter of the file id and leaves everything else valid.
             b[0] = 'X';
             return b;
         }(), false, {}},
        {"not WAVE", [] {
             Bytes b = Riff({Fmt(1, 2, 48000, 16), Chunk("data", Samples16({1, 2}))});
             // Byte 11 is the last letter of WAVE, so a check of only part of the id would let
             // this through.
             b[11] = 'X';
             return b;
         }(), false, {}},
        {"under 44 bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, {}},
        {"chunk length near 4 GiB", [] {
             Bytes b = Riff({Fmt(1, 2, 48000, 16), Chunk("data", Samples16({1, 2, 3, 4}))});
             // The payload is the last 8 bytes, so the four before it are the data length, which
             // becomes 0xFFFFFFF8. Added up in 32 bits that acts as -8: payload start 44 plus the
             // length wraps to 36, the start of this same chunk. A bounds check done that way
             // would pass, and a skip would never advance.
             b[b.size() - 12] = 0xF8;
             b[b.size() - 11] = 0xFF;
             b[b.size() - 10] = 0xFF;
             b[b.size() - 9] = 0xFF;
             return b;
         }(), false, {}},
    };
}

// Every case gets a new engine, so an accepted file must receive index 0 and a rejected one must
// leave the store empty. The contents are then checked through DecodeWav, because LoadSample only
// hands back an index.
TEST(WavDecoder, AcceptsAndRejectsAsItShould) {
    for (const Case& c : Cases()) {
        AudioEngine engine;
        const int32_t index = engine.LoadSample(c.bytes.data(), c.bytes.size());
        if (!c.accepted) {
            EXPECT_EQ(index, -1) << c.what;
            EXPECT_EQ(engine.SampleCount(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(index, 0) << c.what;
        const auto sample = DecodeWav(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(sample) << c.what;
        EXPECT_EQ(sample->sampleRate, c.expected.rate) << c.what;
        EXPECT_EQ(sample->left, c.expected.left) << c.what;
        EXPECT_EQ(sample->right, c.expected.right) << c.what;
    }
}

// Widths the decoder has no conversion for pass its checks and must play as silence, however
// the memory that holds the frames started out (PoisonedHeap.cpp makes it loud).
TEST(WavDecoder, WidthsWithoutAConversionPlayAsSilence) {
    struct Width {
        const char* what;
        uint16_t tag, channels, bits;
    };
    const Width widths[] = {
        {"8-bit stereo PCM", 1, 2, 8},
        {"8-bit mono PCM", 1, 1, 8},
        {"64-bit float", 3, 2, 64},
        {"12-bit mono PCM", 1, 1, 12},
    };
    constexpr std::size_t kFrames = 4001;  // odd, so the even half has the extra frame
    for (const Width& w : widths) {
        // Uses the same rounded-down sample width as Fmt, so the 12-bit file holds one byte per
        // frame and all 4001 frames are there.
        const std::size_t bytes = kFrames * w.channels * (w.bits / 8u);
        // The payload is non-zero throughout, so any byte that leaked through as sound would show,
        // and the silence cannot come from the file itself.
        const Bytes file = Riff({Fmt(w.tag, w.channels, 48000, w.bits), Chunk("data", Bytes(bytes, 0xA5))});
        AudioEngine engine;
        engine.SetAutoStop(false, 0.0f, 0, 0);
        engine.SetReverbEnabled(false);
        ASSERT_EQ(engine.LoadSample(file.data(), file.size()), 0) << w.what;
        engine.TriggerVoice(0, 1.0f);
        // Filled with a non-zero value so that samples the engine failed to write would spoil the
        // count of zeros. Two values per frame, left and right.
        std::vector<int16_t> out(2 * kFrames, 12345);
        engine.RenderBlock(out.data(), static_cast<uint32_t>(kFrames));
        EXPECT_EQ(std::count(out.begin(), out.end(), int16_t{0}), static_cast<std::ptrdiff_t>(out.size()))
            << w.what;

        // The same file again without the engine, decoding straight into buffers that start at
        // 1.0f, so a slot left unwritten is caught here too.
        const auto stream = OpenWavStream(file.data(), file.size());
        ASSERT_TRUE(stream) << w.what;
        std::vector<float> even((kFrames + 1) / 2, 1.0f), odd(kFrames / 2, 1.0f);
        std::vector<float> plain(kFrames, 1.0f);
        // The left side is split between two arrays and the right side goes into a single one. Of
        // 4001 frames, `even` takes 2001 and `odd` 2000, and every slot has to end up zero, the
        // extra last one in `even` included.
        DecodeWavFrames(*stream, {{even.data(), odd.data()}, 1, 1}, {{plain.data(), plain.data()}, 0, 0});
        for (const auto* frames : {&even, &odd, &plain}) {
            EXPECT_EQ(std::count(frames->begin(), frames->end(), 0.0f), static_cast<std::ptrdiff_t>(frames->size()))
                << w.what;
        }
    }
}

// The answer is the index of the frame holding the last non-zero byte, plus one. In the first case
// the 256 in the second frame is stored as 00 01, so the last such byte is number 7; with 4 bytes
// a frame, 7 / 4 = 1 and the result is 2. In the float case -0.0 equals zero as a number, but its
// sign bit makes byte 11 non-zero, which gives 11 / 4 + 1 = 3.
TEST(WavDecoder, FramesBeforeSilenceEndAtTheLastByteThatIsNotZero) {
    struct Silence {
        const char* what;
        Bytes file;
        std::size_t frames;
    };
    const Silence cases[] = {
        {"16-bit stereo, only a right channel's high byte", Riff({Fmt(1, 2, 8000, 16), Chunk("data", Samples16({5, 0, 0, 256, 0, 0, 0, 0, 0, 0}))}), 2},
        {"24-bit mono, a low byte alone, frames across words",
         Riff({Fmt(1, 1, 8000, 24), Chunk("data", Samples24({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}))}), 3},
        {"the last frame sounds", Riff({Fmt(1, 1, 8000, 16), Chunk("data", Samples16({0, 0, 0, 7}))}), 4},
        {"silent throughout", Riff({Fmt(1, 2, 8000, 16), Chunk("data", Bytes(36, 0))}), 0},
        {"float -0.0 is not silence", Riff({Fmt(3, 1, 8000, 32), Chunk("data", Floats({0.5f, 0.0f, -0.0f, 0.0f, 0.0f}))}), 3},
        {"a partial frame after the last is not a frame",
         Riff({Fmt(1, 2, 8000, 16), Chunk("data", Samples16({3, 0, 0, 0, 9}))}), 1},
        {"widths without a conversion count their bytes", Riff({Fmt(1, 1, 8000, 8), Chunk("data", Bytes{0, 0, 7, 0, 0})}), 3},
    };
    for (const Silence& c : cases) {
        const auto stream = OpenWavStream(c.file.data(), c.file.size());
        ASSERT_TRUE(stream) << c.what;
        EXPECT_EQ(FramesBeforeSilence(*stream), c.frames) << c.what;
    }
}

// What the search hands back as it goes: stretches of the silence, contiguous from the data's
// end down, every byte 0, none reaching into the frames heard; the answer is the same.
TEST(WavDecoder, TheSilencePassedIsHandedBackInStretchesThatHoldNoSound) {
    struct Tail {
        const char* what;
        // Sound is counted in frames of 6 bytes (two 24-bit channels) but silence in bytes, so the
        // silence need not end on a frame.
        std::size_t soundFrames, silentBytes;
    };
    const Tail cases[] = {
        {"no silence", 1000, 0},
        {"a little silence", 1000, 100},
        {"exactly one stretch of silence", 1000, std::size_t{1} << 20},
        {"two and a half stretches, not on a word", 333, (std::size_t{5} << 19) + 6},
        {"silent throughout", 0, 3u << 20},
    };
    // Static so that the lambda below can reach it without a capture. It outlives each case, hence
    // the clear before every search.
    static std::vector<std::pair<const uint8_t*, std::size_t>> passed;
    for (const Tail& c : cases) {
        Bytes data(c.soundFrames * 6 + c.silentBytes, 0);
        // Values run from 1 to 251 and are never 0, so the sound ends exactly at the last byte of
        // its last frame.
        for (std::size_t k = 0; k < c.soundFrames * 6; ++k) data[k] = static_cast<uint8_t>(1 + k % 251);
        const Bytes file = Riff({Fmt(1, 2, 48000, 24), Chunk("data", data)});
        const auto stream = OpenWavStream(file.data(), file.size());
        ASSERT_TRUE(stream) << c.what;
        // Only whole frames count. With 1000 frames of sound and 100 zero bytes the payload is
        // 6100 bytes, which makes 1016 frames, so the search starts from byte 6096 and the 4 bytes
        // left over belong to no stretch.
        const uint8_t* const dataEnd = stream->data + stream->frames * 6;
        const uint8_t* const heardEnd = stream->data + c.soundFrames * 6;

        passed.clear();
        const std::size_t frames =
            FramesBeforeSilence(*stream, [](const uint8_t* bytes, std::size_t size) { passed.emplace_back(bytes, size); });
        EXPECT_EQ(frames, FramesBeforeSilence(*stream)) << c.what;
        EXPECT_EQ(frames, c.soundFrames) << c.what;

        // Follows the stretches downwards: each must end where the one before it began, which
        // rules out gaps, overlaps and a wrong order in one comparison.
        const uint8_t* expectedEnd = dataEnd;
        for (const auto& [bytes, size] : passed) {
            EXPECT_EQ(bytes + size, expectedEnd) << c.what << ": not the next stretch down";
            EXPECT_GE(bytes, heardEnd) << c.what << ": a stretch reaches into the sound";
            EXPECT_TRUE(std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; })) << c.what;
            expectedEnd = bytes;
        }
        // All of the silence but the last few bytes before the sound, whole words at a time.
        EXPECT_LT(expectedEnd - heardEnd, 8) << c.what;
    }
}

// Half a second at 96 kHz of which the first 1001 frames sound: the store keeps those, and
// the recording still plays for its whole length, as the same frames given decoded do.
TEST(WavDecoder, ALoadedRecordingKeepsOnlyItsSoundYetPlaysItsWholeLength) {
    constexpr std::size_t kFrames = 48000, kSound = 1001;
    Bytes data(kFrames * 6, 0);
    for (std::size_t k = 0; k < 2 * kSound; ++k) {
        // Scatters the sample values over the 24-bit range; for k = 0 the product is 0, and only
        // the bit set in the high byte below keeps that sample from being silent.
        const uint32_t v = static_cast<uint32_t>(k * 2654435761u) & 0xFFFFFFu;
        data[3 * k] = static_cast<uint8_t>(v);
        data[3 * k + 1] = static_cast<uint8_t>(v >> 8);
        data[3 * k + 2] = static_cast<uint8_t>(v >> 16) | 1;  // never a zero sample
    }
    const Bytes file = Riff({Fmt(1, 2, 96000, 24), Chunk("data", data)});
    AudioEngine loaded, given;
    // Both engines need identical settings, since their output is compared sample for sample.
    for (AudioEngine* engine : {&loaded, &given}) {
        engine->SetAutoStop(false, 0.0f, 0, 0);
        engine->SetOutputRate(48000);
    }
    ASSERT_EQ(loaded.LoadSample(file.data(), file.size()), 0);
    const auto decoded = DecodeWav(file.data(), file.size());
    ASSERT_TRUE(decoded);
    ASSERT_EQ(given.AddSample(*decoded), 0);
    // The bound is a tenth of the full recording: 48000 frames * 2 sides * 4 bytes / 10 = 38400
    // bytes. The 1001 frames that sound take 8008 bytes as floats. The next check shows that
    // AddSample drops the silent tail as well.
    EXPECT_LT(loaded.SampleStoreBytes(), kFrames * 2 * sizeof(float) / 10);
    EXPECT_EQ(loaded.SampleStoreBytes(), given.SampleStoreBytes());

    loaded.TriggerVoice(0, 1.0f);
    given.TriggerVoice(0, 1.0f);
    // At 48 kHz output the 48000 source frames last 24000 output frames, which is the sum of the
    // pieces 333, 23666 and 1.
    std::vector<int16_t> a(2 * kFrames), b(2 * kFrames);
    // In pieces that end one output frame before the recording does, then on its last frame.
    for (const uint32_t piece : {333u, 23666u, 1u}) {
        loaded.RenderBlock(a.data(), piece);
        given.RenderBlock(b.data(), piece);
        ASSERT_EQ(a, b);
        EXPECT_EQ(loaded.ActiveVoiceCount(), 1) << "after " << piece;
        if (piece == 333u) {
            // The first 333 output frames reach only to about source frame 666, well inside the
            // 1001 that sound. This shows that the two outputs do not agree merely by both being
            // silent; 600 of 666 leaves room for samples that come out as 0.
            EXPECT_GT(std::count_if(a.begin(), a.begin() + 666, [](int16_t v) { return v != 0; }), 600);
        }
    }
    // The voice still counts as active after its last frame has been rendered and is released by
    // the next block.
    loaded.RenderBlock(a.data(), 1);
    EXPECT_EQ(loaded.ActiveVoiceCount(), 0);
}

// A null pointer is refused whatever size comes with it.
TEST(WavDecoder, NullBlockIsRefused) {
    AudioEngine engine;
    EXPECT_EQ(engine.LoadSample(nullptr, 1000), -1);
    EXPECT_EQ(engine.LoadSample(nullptr, 0), -1);
}

// The refused three-channel file uses up no index, and loading the same bytes twice gives two
// separate samples.
TEST(WavDecoder, SuccessfulLoadsGetConsecutiveIndexes) {
    const Bytes good = Riff({Fmt(1, 1, 8000, 16), Chunk("data", Samples16({1, 2, 3}))});
    const Bytes bad = Riff({Fmt(1, 3, 8000, 16), Chunk("data", Samples16({1, 2, 3}))});
    AudioEngine engine;
    EXPECT_EQ(engine.LoadSample(good.data(), good.size()), 0);
    EXPECT_EQ(engine.LoadSample(bad.data(), bad.size()), -1);
    EXPECT_EQ(engine.LoadSample(good.data(), good.size()), 1);
}

// Every prefix of a good file, and every single-byte corruption of its header, decodes to
// -1 or a valid sample; run under AddressSanitizer this also proves no read past the block.
TEST(WavDecoder, TruncationsAndCorruptionsStayInsideTheBlock) {
    // This comes to 80 bytes: 12 of file header, 24 of fmt, 12 of padded LIST, 8 of data header
    // and 24 of samples. The odd LIST chunk brings the pad byte into play at every cut.
    const Bytes good = Riff({Fmt(1, 2, 96000, 24), Chunk("LIST", Bytes{9, 9, 9}),
                             Chunk("data", Samples24({1, 2, 3, 4, 5, 6, 7, 8}))});
    for (std::size_t size = 0; size <= good.size(); ++size) {
        // A heap copy of exactly `size` bytes, so a sanitizer sees any overread.
        std::vector<uint8_t> prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        const auto sample = DecodeWav(prefix.data(), prefix.size());
        if (sample) {
            EXPECT_GE(sample->FrameCount(), 1u);
            EXPECT_EQ(sample->left.size(), sample->right.size());
        }
    }
    // The headers end at byte 56, so 72 covers all of them and the first 16 sample bytes. In the
    // top byte of a length, 0x7F and 0xFF ask for about 2 and 4 GiB.
    for (std::size_t at = 0; at < 72 && at < good.size(); ++at) {
        for (const uint8_t value : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x7F}, uint8_t{0xFF}}) {
            Bytes corrupt = good;
            corrupt[at] = value;
            const auto sample = DecodeWav(corrupt.data(), corrupt.size());
            if (sample) {
                EXPECT_EQ(sample->left.size(), sample->right.size());
            }
        }
    }
}

}  // namespace
}  // namespace quillmark
