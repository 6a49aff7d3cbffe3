#pragma once
// One punch card: a 6 x 16 grid of holes, a title, and optionally the panel settings that
// were in force when it was saved. Plain values; copying a card copies everything.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark {

inline constexpr std::size_t kCardLineCount = 6;
inline constexpr std::size_t kCardStepCount = 16;
inline constexpr std::size_t kCardInstrumentCount = 12;
inline constexpr std::size_t kCardTitleMaxUnits = 32;

using CardGrid = std::array<std::array<bool, kCardStepCount>, kCardLineCount>;

// The panel as a card keeps it. instrumentEnabled is in switch order (first instrument of
// lines 0..5, then second instrument of lines 0..5); effectSends is in instrument-number
// order (2 x line, 2 x line + 1). The two orders differ on purpose: see Instruments.h.
struct CardSettings {
    bool hasSettings = false;
    std::array<float, kCardLineCount> lineVolumes{};
    float masterVolume = 1.0f;
    float tempoNormalized = 0.4f;  // 40 + 200 x value BPM
    std::array<bool, kCardInstrumentCount> instrumentEnabled{};
    uint64_t sequenceLength = 16;
    bool effectEnabled = false;
    int32_t effectPreset = 0;
    std::array<float, kCardInstrumentCount> effectSends{};
    float effectReturn = 0.2f;
    float effectRoomSize = 0.42f;
    float effectDamping = 0.58f;
    float effectWidth = 0.92f;
    float effectPreDelayMs = 5.0f;

    bool operator==(const CardSettings&) const = default;
};

struct PunchCard {
    bool present = false;      // read from a file or saved; never cleared again
    std::u16string title;      // empty: DisplayTitle shows the slot's default title
    CardSettings settings;
    CardGrid grid{};           // [line][step]

    bool operator==(const PunchCard&) const = default;
};

// Every slot holds this until its file is read: not present, untitled, default settings.
inline PunchCard DefaultCard() { return PunchCard{}; }

// "PUNCH CARD 01" for slot 0 ... "PUNCH CARD 10" for slot 9.
std::u16string DefaultCardTitle(std::size_t slot);
std::u16string DisplayTitle(const PunchCard& card, std::size_t slot);

// Stores a typed title: CR and LF removed, spaces and tabs trimmed, at most 32 code units,
// never ending in the first half of a surrogate pair.
void SetCardTitle(PunchCard& card, std::u16string_view text);

// One of the seven pattern lengths the panel's length switches offer.
bool IsCardSequenceLength(uint64_t steps);

// Clamps every field into its range; an illegal length becomes 16.
void NormalizeCardSettings(CardSettings& settings);

}  // namespace quillmark
