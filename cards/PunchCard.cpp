/*
 * Cleans and supplies card titles and forces card settings into their ranges. A typed title is
 * filtered, trimmed and cut before it is stored, while the default title is worked out from the
 * slot whenever an untitled card is shown and is never stored in the card. Settings are corrected
 * in place, with the panel's length table deciding which sequence lengths are legal. There is no
 * shared state: each function works only on its arguments and constant tables.
 */
#include "cards/PunchCard.h"

#include <algorithm>

#include "audio/AudioEngine.h"
#include "panel/LayoutTable.h"

namespace quillmark {
namespace {

// A NaN passes any clamp built on comparisons; it must not reach the mixer as a volume.
float ClampOrLow(float value, float low, float high) {
    // Every comparison with NaN is false, so the negated test sends NaN to low. Written as value <
    // low it would let NaN through.
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

}  // namespace

std::u16string DefaultCardTitle(std::size_t slot) {
    const std::size_t number = slot + 1;
    std::u16string title = u"PUNCH CARD ";
    const std::string digits = (number < 10 ? "0" : "") + std::to_string(number);
    title.append(digits.begin(), digits.end());
    return title;
}

std::u16string DisplayTitle(const PunchCard& card, std::size_t slot) {
    return card.title.empty() ? DefaultCardTitle(slot) : card.title;
}

void SetCardTitle(PunchCard& card, std::u16string_view text) {
    std::u16string title;
    title.reserve(text.size());
    for (char16_t unit : text) {
        if (unit != u'\r' && unit != u'\n') title.push_back(unit);
    }
    const auto blank = [](char16_t unit) { return unit == u' ' || unit == u'\t'; };
    const auto first = std::find_if_not(title.begin(), title.end(), blank);
    // The reverse search's base() is one past the last non-blank unit. For an all-blank title
    // first is the end and last the beginning, so the test below gives an empty title.
    const auto last = std::find_if_not(title.rbegin(), title.rend(), blank).base();
    title = first < last ? std::u16string(first, last) : std::u16string();
    if (title.size() > kCardTitleMaxUnits) {
        // Cutting between the halves of a pair would leave a title with no UTF-8 form.
        const char16_t last = title[kCardTitleMaxUnits - 1];
        // If unit 32 is the first half of a pair, it is dropped as well and 31 units remain.
        const bool splitsPair = last >= 0xD800 && last <= 0xDBFF;
        title.resize(splitsPair ? kCardTitleMaxUnits - 1 : kCardTitleMaxUnits);
    }
    card.title = std::move(title);
}

bool IsCardSequenceLength(uint64_t steps) {
    return std::any_of(LengthSwitchTable.begin(), LengthSwitchTable.end(),
                       [steps](const LengthSwitchEntry& entry) {
                           // Compared in 64 bits, so a length such as 2^32 + 16 is not narrowed
                           // and taken for 16.
                           return static_cast<uint64_t>(entry.steps) == steps;
                       });
}

void NormalizeCardSettings(CardSettings& settings) {
    for (float& volume : settings.lineVolumes) volume = ClampOrLow(volume, 0.0f, 1.0f);
    for (float& send : settings.effectSends) send = ClampOrLow(send, 0.0f, 1.0f);
    // The list holds addresses so that the clamped values land in the settings themselves.
    for (float* value : {&settings.masterVolume, &settings.tempoNormalized, &settings.effectReturn,
                         &settings.effectRoomSize, &settings.effectDamping, &settings.effectWidth}) {
        *value = ClampOrLow(*value, 0.0f, 1.0f);
    }
    // The pre-delay is in milliseconds and has its own range, so it stays out of the 0 to 1 loop.
    settings.effectPreDelayMs = ClampOrLow(settings.effectPreDelayMs, 0.0f, 200.0f);
    settings.effectPreset = std::clamp(settings.effectPreset, 0, kReverbPresetCount - 1);
    if (!IsCardSequenceLength(settings.sequenceLength)) settings.sequenceLength = 16;
}

}  // namespace quillmark
