#pragma once
// The ten punch cards of the machine and the slot the card menu acts on. GUI thread only.
// Slot n lives in PunchCards/card_nn.zelcard; a change reaches disk only when the user
// saves or retitles a card, one card at a time.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "cards/PunchCard.h"

namespace quillmark {

inline constexpr std::size_t kCardSlotCount = 10;
inline constexpr const char* kCardFolder = "PunchCards";  // relative: in the current directory

struct CardBank {
    std::array<PunchCard, kCardSlotCount> slots{};
    std::size_t selectedCard = 0;
};

// What became of the file of a card the user changed.
struct CardFileOutcome {
    bool written = false;
    bool failed = false;
    std::string fileName;  // card_nn.zelcard
    std::string reason;    // the system's words for a failure
};

// Creates the folder and reads all ten files; a missing or bad file leaves its slot empty.
void LoadCardBank(CardBank& bank);

void SelectPreviousCard(CardBank& bank);
void SelectNextCard(CardBank& bank);

// Sets the selected card's title from what the user typed; rewrites the file of a present card.
CardFileOutcome RetitleSelectedCard(CardBank& bank, std::u16string_view text);

// Stores a pattern and a panel snapshot in the selected slot and writes its file. The
// sequencer's SaveSelectedCard (bank) passes the live pattern and the panel as they are.
CardFileOutcome SaveSelectedCard(CardBank& bank, const CardGrid& pattern, CardSettings snapshot);

}  // namespace quillmark
