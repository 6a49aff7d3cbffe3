/*
 * Fills the slots from disk, then moves a wrapping selection over them. Retitling and saving
 * change the selected slot in memory before writing its file, so a failed write leaves the new
 * values in the bank.
 */
#include "cards/CardBank.h"

#include "cards/CardFile.h"
#include "platform/Files.h"

namespace quillmark {

void LoadCardBank(CardBank& bank) {
    platform::MakeDirectories(kCardFolder);
    for (std::size_t slot = 0; slot < kCardSlotCount; ++slot) {
        // ReadCardFile leaves the slot alone on failure, so this reset is what empties it when a
        // filled bank is loaded again.
        bank.slots[slot] = DefaultCard();
        ReadCardFile(bank, slot, CardFilePath(kCardFolder, slot));
    }
    bank.selectedCard = 0;
}

void SelectPreviousCard(CardBank& bank) {
    // Adding the count first keeps the unsigned index from underflowing: slot 0 gives (0 + 10 - 1)
    // % 10 = 9.
    bank.selectedCard = (bank.selectedCard + kCardSlotCount - 1) % kCardSlotCount;
}

void SelectNextCard(CardBank& bank) { bank.selectedCard = (bank.selectedCard + 1) % kCardSlotCount; }

CardFileOutcome RetitleSelectedCard(CardBank& bank, std::u16string_view text) {
    if (bank.selectedCard >= kCardSlotCount) return {};
    PunchCard& card = bank.slots[bank.selectedCard];
    SetCardTitle(card, text);
    // An empty slot keeps its new title in memory only, until it is saved.
    if (!card.present) return {};
    return WriteCardFile(bank, kCardFolder);
}

CardFileOutcome SaveSelectedCard(CardBank& bank, const CardGrid& pattern, CardSettings snapshot) {
    if (bank.selectedCard >= kCardSlotCount) return {};
    PunchCard& card = bank.slots[bank.selectedCard];
    card.present = true;
    card.grid = pattern;  // all sixteen steps, whatever the current length
    snapshot.hasSettings = true;
    // Clamps the by-value copy, so the caller's settings stay untouched.
    NormalizeCardSettings(snapshot);
    card.settings = snapshot;
    return WriteCardFile(bank, kCardFolder);
}

}  // namespace quillmark
