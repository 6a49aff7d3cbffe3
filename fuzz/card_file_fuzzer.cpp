// Card files: a read that fails leaves the slot and every other slot as they were; a read
// that succeeds changes only its slot, to the card the bytes describe; a card read, written
// and read again is the same card, except that floats come back rounded to six decimals, a
// card without a title of its own comes back with its slot's default title. A card without
// settings (versions 1 and 2) is written without them and so comes back without them.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "cards/CardBank.h"
#include "cards/CardFile.h"
#include "fuzz/FuzzCheck.h"

namespace {

using quillmark::CardSettings;
using quillmark::PunchCard;

// Ten different cards, so a read that touches the wrong slot shows.
quillmark::CardBank FilledBank() {
    quillmark::CardBank bank;
    for (std::size_t slot = 0; slot < quillmark::kCardSlotCount; ++slot) {
        PunchCard& card = bank.slots[slot];
        card.present = slot % 3 != 0;
        card.title = std::u16string(slot, u'x');
        card.grid[slot % quillmark::kCardLineCount][slot] = true;
        card.settings.hasSettings = slot % 2 == 0;
        card.settings.masterVolume = static_cast<float>(slot) / 10.0f;
    }
    return bank;
}

bool CloseAfterSixDecimals(float read, float original) {
    return std::fabs(static_cast<double>(read) - static_cast<double>(original)) <=
           5e-7 + 1e-6 * std::fabs(static_cast<double>(original));
}

bool SameSettingsAfterSixDecimals(const CardSettings& a, const CardSettings& b) {
    bool same = a.hasSettings == b.hasSettings && a.instrumentEnabled == b.instrumentEnabled &&
                a.sequenceLength == b.sequenceLength && a.effectEnabled == b.effectEnabled &&
                a.effectPreset == b.effectPreset;
    const float* const fa[] = {&a.masterVolume, &a.tempoNormalized, &a.effectReturn, &a.effectRoomSize,
                               &a.effectDamping, &a.effectWidth, &a.effectPreDelayMs};
    const float* const fb[] = {&b.masterVolume, &b.tempoNormalized, &b.effectReturn, &b.effectRoomSize,
                               &b.effectDamping, &b.effectWidth, &b.effectPreDelayMs};
    for (std::size_t i = 0; i < std::size(fa); ++i) same = same && CloseAfterSixDecimals(*fa[i], *fb[i]);
    for (std::size_t i = 0; i < a.lineVolumes.size(); ++i) same = same && CloseAfterSixDecimals(a.lineVolumes[i], b.lineVolumes[i]);
    for (std::size_t i = 0; i < a.effectSends.size(); ++i) same = same && CloseAfterSixDecimals(a.effectSends[i], b.effectSends[i]);
    return same;
}

const std::string& ScratchPath() {
    static const std::string path = "/tmp/percussomatic-card-fuzz-" + std::to_string(getpid()) + ".zelcard";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t slot = size % quillmark::kCardSlotCount;
    const auto card = quillmark::ParseCardFile(bytes);

    {
        // Plainly written: the replacing write flushes to disk, which would cost most of the run.
        std::ofstream file(ScratchPath(), std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(file.good());
    }
    const quillmark::CardBank before = FilledBank();
    quillmark::CardBank bank = before;
    const bool read = quillmark::ReadCardFile(bank, slot, ScratchPath());
    FUZZ_CHECK(read == card.has_value());
    for (std::size_t s = 0; s < quillmark::kCardSlotCount; ++s) {
        if (read && s == slot) {
            FUZZ_CHECK(bank.slots[s] == *card);
        } else {
            FUZZ_CHECK(bank.slots[s] == before.slots[s]);
        }
    }
    FUZZ_CHECK(bank.selectedCard == before.selectedCard);
    if (!card) return 0;

    FUZZ_CHECK(card->present);
    const auto again = quillmark::ParseCardFile(quillmark::CardFileText(*card, slot));
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->present && again->grid == card->grid);
    FUZZ_CHECK(again->title == quillmark::DisplayTitle(*card, slot));
    FUZZ_CHECK(SameSettingsAfterSixDecimals(again->settings, card->settings));
    // Once written, a card is a fixed point of writing and reading.
    FUZZ_CHECK(quillmark::ParseCardFile(quillmark::CardFileText(*again, slot)) == again);
    return 0;
}
