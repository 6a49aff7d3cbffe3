#pragma once
// The twelve instruments: which recording and which panel controls belong to each line and
// side, their display names, and the sample-store indexes the loaded recordings got.
//
// Two orders exist. The instrument number, used by the sample store, the reverb sends and
// the Effects window, is 2 × line + side (A = 0, B = 1). Cards list their instrument switches
// in another order (A of lines 0–5, then B of lines 0–5); see InstrumentSwitchOrder.

#include <array>
#include <cstdint>
#include <string_view>

namespace quillmark {

class AudioEngine;
struct EmbeddedAsset;

inline constexpr int kInstrumentLineCount = 6;
inline constexpr int kInstrumentCount = 2 * kInstrumentLineCount;
inline constexpr int kSideA = 0;
inline constexpr int kSideB = 1;

struct InstrumentLine {
    const char* sliderName;  // the line's volume fader
    const char* switchA;
    const char* fileA;
    const char* switchB;
    const char* fileB;
};

inline constexpr std::array<InstrumentLine, kInstrumentLineCount> InstrumentLineTable{{
    {"slider_001", "sw_001", "rolling_snare.wav", "sw_028", "cymbal_1.wav"},
    {"slider_002", "sw_002", "cymbal_2.wav", "sw_026", "snare.wav"},
    {"slider_003", "sw_003", "timbal_2.wav", "sw_024", "charleston.wav"},
    {"slider_004", "sw_004", "triangle.wav", "sw_022", "clave.wav"},
    {"slider_005", "sw_005", "block_2.wav", "sw_020", "timbal_1.wav"},
    {"slider_006", "sw_006", "block_1.wav", "sw_017", "bass_drum.wav"},
}};

constexpr int InstrumentNumber(int line, int side) { return 2 * line + side; }
constexpr int InstrumentLineOf(int number) { return number / 2; }
constexpr int InstrumentSideOf(int number) { return number % 2; }

// By instrument number; callers pass 0 … 11.
constexpr const char* InstrumentFileName(int number) {
    const InstrumentLine& line = InstrumentLineTable[InstrumentLineOf(number)];
    return InstrumentSideOf(number) == kSideA ? line.fileA : line.fileB;
}
constexpr const char* InstrumentSwitchName(int number) {
    const InstrumentLine& line = InstrumentLineTable[InstrumentLineOf(number)];
    return InstrumentSideOf(number) == kSideA ? line.switchA : line.switchB;
}

// The name of the instrument's own output where the sound server shows port names: its
// recording's name ("bass_drum"), by instrument number.
constexpr std::string_view InstrumentPortName(int number) {
    const std::string_view file = InstrumentFileName(number);
    return file.substr(0, file.rfind('.'));
}

// Shown by the Effects window, by instrument number.
inline constexpr std::array<std::u16string_view, kInstrumentCount> InstrumentDisplayNames{
    u"Rolling Snare", u"Cymbal 1", u"Cymbal 2", u"Snare",    u"Timbal 2", u"Charleston",
    u"Triangle",      u"Clave",    u"Block 2",  u"Timbal 1", u"Block 1",  u"Bass Drum",
};

// Length of each embedded recording at its 96 000 Hz, by instrument number.
inline constexpr uint32_t kInstrumentSampleRate = 96000;
inline constexpr std::array<uint32_t, kInstrumentCount> InstrumentFrameCounts{
    960000, 960000, 960000, 960000, 960000, 960000,
    960000, 960000, 46500,  46500,  46500,  46500,
};

// The instrument number behind entry i of a card's switch list.
constexpr int InstrumentSwitchOrder(int i) {
    return i < kInstrumentLineCount ? InstrumentNumber(i, kSideA)
                                    : InstrumentNumber(i - kInstrumentLineCount, kSideB);
}

// Sample-store index of instrument A and B of each line; -1 for one that is not loaded.
using LineSamples = std::array<std::array<int32_t, 2>, kInstrumentLineCount>;
// Every entry -1: nothing loaded.
LineSamples NoLineSamples();

// Decodes the twelve recordings into an engine, in line order, A before B: findAsset
// answers null for a name it does not have. Returns the table it filled.
using AssetFinder = const EmbeddedAsset* (*)(std::string_view fileName);
LineSamples LoadInstrumentsInto(AudioEngine& engine, AssetFinder findAsset);

}  // namespace quillmark
