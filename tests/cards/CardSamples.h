#pragma once
// A version 4 card text with a distinct value in every field, line by line, so a test can
// change, drop or damage one line and see what the reader makes of it.

#include <ostream>
#include <string>
#include <vector>

#include "cards/CardFile.h"
#include "cards/PunchCard.h"

namespace quillmark {

// Failures show a card as the text it would be written as, with its fields that text lacks.
inline void PrintTo(const PunchCard& card, std::ostream* out) {
    *out << "\n(present " << card.present << ", hasSettings " << card.settings.hasSettings
         << ", title units " << card.title.size() << ")\n" << CardFileText(card, 0);
}

}  // namespace quillmark

namespace quillmark::testing {

enum SampleLine {
    kHeaderLine, kTitleLine, kMasterLine, kTempoLine, kLengthLine, kLineVolumesLine,
    kInstrumentsLine, kEffectEnabledLine, kPresetLine, kReturnLine, kRoomLine, kDampingLine,
    kWidthLine, kPreDelayLine, kSendsLine, kFirstGridLine,
};

inline std::vector<std::string> SampleCardLines() {
    return {
        "_PERCUSSOMATIC_CARD_V4",
        "TITLE=Samba \xc3\xa0 deux",
        "MASTER_VOLUME=0.800000",
        "TEMPO_NORMALIZED=0.500000",
        "SEQUENCE_LENGTH=12",
        "LINE_VOLUMES=0.100000,0.200000,0.300000,0.400000,0.500000,0.600000",
        "INSTRUMENTS=1,0,1,0,1,0,0,1,0,1,0,1",
        "EFFECT_ENABLED=1",
        "EFFECT_PRESET=2",
        "EFFECT_RETURN=0.300000",
        "EFFECT_ROOM_SIZE=0.900000",
        "EFFECT_DAMPING=0.400000",
        "EFFECT_WIDTH=1.000000",
        "EFFECT_PREDELAY_MS=26.000000",
        "EFFECT_SENDS=0.010000,0.020000,0.030000,0.040000,0.050000,0.060000,0.070000,0.080000,0.090000,0.100000,0.110000,0.120000",
        "1000100010001000",
        "0010001000100010",
        "0000000000000000",
        "1111111111111111",
        "0101010101010101",
        "1000000000000001",
    };
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

inline std::string SampleCardText() { return JoinLines(SampleCardLines()); }

// The card SampleCardText describes.
inline PunchCard SampleCard() {
    PunchCard card;
    card.present = true;
    card.title = u"Samba \u00e0 deux";
    CardSettings& s = card.settings;
    s.hasSettings = true;
    s.masterVolume = 0.8f;
    s.tempoNormalized = 0.5f;
    s.sequenceLength = 12;
    s.lineVolumes = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    s.instrumentEnabled = {true, false, true, false, true, false, false, true, false, true, false, true};
    s.effectEnabled = true;
    s.effectPreset = 2;
    s.effectReturn = 0.3f;
    s.effectRoomSize = 0.9f;
    s.effectDamping = 0.4f;
    s.effectWidth = 1.0f;
    s.effectPreDelayMs = 26.0f;
    s.effectSends = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f, 0.11f, 0.12f};
    const char* rows[] = {"1000100010001000", "0010001000100010", "0000000000000000",
                          "1111111111111111", "0101010101010101", "1000000000000001"};
    for (std::size_t line = 0; line < kCardLineCount; ++line) {
        for (std::size_t step = 0; step < kCardStepCount; ++step) card.grid[line][step] = rows[line][step] == '1';
    }
    return card;
}

}  // namespace quillmark::testing
