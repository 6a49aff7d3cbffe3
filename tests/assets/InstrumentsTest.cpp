// The instrument table and the loading of the twelve recordings into an engine.

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Instruments.h"
#include "audio/SoundPart.h"
#include "audio/WavDecoder.h"
#include "panel/AssetDirectory.h"

namespace quillmark {
namespace {

TEST(InstrumentTable, NumbersNameTheirOwnFiles) {
    // "Bass Drum" is bass_drum.wav: the display name lower-cased, spaces as underscores.
    for (int number = 0; number < kInstrumentCount; ++number) {
        std::string expected;
        // The names are UTF-16, and the cast back to char keeps a character only while it is
        // ASCII. A name with an accent would need another mapping to a file name.
        for (char16_t c : InstrumentDisplayNames[number]) {
            expected += c == u' ' ? '_' : static_cast<char>(std::tolower(static_cast<int>(c)));
        }
        EXPECT_EQ(InstrumentFileName(number), expected + ".wav") << number;
        // A directory entry is enough here. Its size may still be 0, which the loading test below
        // handles by skipping.
        EXPECT_NE(FindAsset(InstrumentFileName(number)), nullptr) << number;
    }
}

TEST(InstrumentTable, CardSwitchOrderListsSideAThenSideB) {
    const char* const cardOrder[kInstrumentCount] = {"sw_001", "sw_002", "sw_003", "sw_004", "sw_005", "sw_006",
                                                     "sw_028", "sw_026", "sw_024", "sw_022", "sw_020", "sw_017"};
    for (int i = 0; i < kInstrumentCount; ++i) {
        EXPECT_STREQ(InstrumentSwitchName(InstrumentSwitchOrder(i)), cardOrder[i]) << i;
    }
    EXPECT_EQ(InstrumentNumber(4, kSideB), 9);
    EXPECT_EQ(InstrumentLineOf(9), 4);
    EXPECT_EQ(InstrumentSideOf(9), kSideB);
}

// A tiny valid recording: 16-bit mono, two frames.
std::vector<uint8_t> TinyWav() {
    // The sizes in the header are literals, so adding or removing frames means changing them too.
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                16,  0,   0,   0,   1,  0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0,
                                2,   0,   16,  0,   'd', 'a', 't', 'a', 4, 0, 0, 0, 0x00, 0x40, 0x00, 0xC0};
    return wav;
}

const std::vector<uint8_t>& TinyWavBytes() {
    // Static because the assets in FakeFinder keep a bare pointer into this vector, which has to
    // outlive every call.
    static const std::vector<uint8_t> bytes = TinyWav();
    return bytes;
}

// Every instrument is found, except "snare.wav" (missing) and "clave.wav" (a negative size).
const EmbeddedAsset* FakeFinder(std::string_view name) {
    static const EmbeddedAsset good{"any", TinyWavBytes().data(), static_cast<int32_t>(TinyWavBytes().size())};
    // The bytes are the same valid recording as in the good asset, so the size alone makes this
    // load fail.
    static const EmbeddedAsset negative{"clave.wav", TinyWavBytes().data(), -1};
    if (name == "snare.wav") return nullptr;
    if (name == "clave.wav") return &negative;
    return &good;
}

TEST(LoadInstrumentsInto, FailedLoadsAreMarkedAndLaterIndexesMoveDown) {
    AudioEngine engine;
    const LineSamples table = LoadInstrumentsInto(engine, FakeFinder);
    // Instrument numbers 3 (snare) and 7 (clave) fail; each failure shifts the rest by one.
    const LineSamples expected{{{0, 1}, {2, -1}, {3, 4}, {5, -1}, {6, 7}, {8, 9}}};
    // Rows are lines, columns are sides. Number 2 gets index 2, number 3 gets -1 and uses up no
    // index, so number 4 gets 3. After the second failure number 8 gets 6, and number 11 ends at
    // 9.
    EXPECT_EQ(table, expected);
    EXPECT_EQ(engine.SampleCount(), 10);
}

TEST(LoadInstruments, LoadsTheEmbeddedRecordingsInInstrumentNumberOrder) {
    for (int number = 0; number < kInstrumentCount; ++number) {
        // One recording of size 0 skips the whole test, since a failed load would shift the
        // indexes checked below.
        if (FindAsset(InstrumentFileName(number))->size == 0) {
            GTEST_SKIP() << InstrumentFileName(number) << " is not generated in this build";
        }
    }
    const auto sound = std::make_unique<SoundPart>();
    // A reference, not a copy: the same name shows -1 before the load and the filled table after
    // it.
    const LineSamples& LineSampleTable = sound->LineSampleTable;
    ASSERT_EQ(sound->audioEngine.SampleCount(), 0);
    for (const auto& line : LineSampleTable) EXPECT_EQ(line, (std::array<int32_t, 2>{-1, -1})) << "before loading";

    LoadInstruments(*sound);
    for (int line = 0; line < kInstrumentLineCount; ++line) {
        // With no failed load there are no gaps, so the sample index equals the instrument number.
        EXPECT_EQ(LineSampleTable[line][kSideA], 2 * line) << line;
        EXPECT_EQ(LineSampleTable[line][kSideB], 2 * line + 1) << line;
    }
    EXPECT_EQ(sound->audioEngine.SampleCount(), kInstrumentCount);

    for (int number = 0; number < kInstrumentCount; ++number) {
        const EmbeddedAsset* row = FindAsset(InstrumentFileName(number));
        // 44 bytes come before the frames and each frame takes 6, so 1000 frames would make 6044
        // bytes.
        EXPECT_EQ(row->size, 44 + 6 * static_cast<int32_t>(InstrumentFrameCounts[number])) << number;
        const std::optional<SampleData> sample = DecodeWav(row->bytes, static_cast<std::size_t>(row->size));
        // Must stop the test on failure, as the lines below dereference the optional.
        ASSERT_TRUE(sample.has_value()) << number;
        EXPECT_EQ(sample->sampleRate, kInstrumentSampleRate) << number;
        EXPECT_EQ(sample->FrameCount(), InstrumentFrameCounts[number]) << number;
    }
}

}  // namespace
}  // namespace quillmark
